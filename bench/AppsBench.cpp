// The other-apps panel's costs:
// - on the real clock, the longest tick while a list and an icon are fetched from each row of
//   the fault table in turn (a server that hangs, trickles, sends a gigabyte, redirects
//   badly...), as the panel asks: the network is polled, never waited for, and a body comes at
//   most 16 KiB a tick (goal: under 2 ms);
// - a fill of the sample book's panel from its own list with all nine icons kept on the device,
//   from init to the last icon in (goal: under 10 ms).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "book/ui/AppLoader.hpp"
#include "book/updates/CheckIMGUpdate.hpp"
#include "book/updates/CheckXMLUpdate.hpp"
#include "platform/Platform.hpp"
#include "platform/bundle/BundleLoader.hpp"
#include "platform/bundle/SymbolSpace.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/Png.hpp"
#include "support/FaultServer.hpp"

using namespace llyfr;
using namespace llyfr::book;
namespace fs = std::filesystem;
using steady = std::chrono::steady_clock;

namespace {

const std::string SAMPLE = std::string(LLYFR_BIN_DIR) + "/../books/sample";
const std::string TEST_ICONS = std::string(LLYFR_BIN_DIR) + "/../tests/data/apps/img";

struct Scratch {
    fs::path dir = fs::temp_directory_path() / ("llyfr-apps-bench-" + std::to_string(::getpid()));
    Scratch() { fs::create_directories(dir); }
    ~Scratch() { fs::remove_all(dir); }
};

double ms_since(steady::time_point t) {
    return std::chrono::duration<double, std::milli>(steady::now() - t).count();
}

void BM_LongestTickThroughTheFaultTable(benchmark::State& state) {
    Log::set_stderr_enabled(false);
    std::string png;
    {
        auto bytes = encode_png(Image(72, 72, Color::rgb(0x3366aa)));
        png.assign(bytes.begin(), bytes.end());
    }
    test::FaultServer server("<apps><timestamp>7</timestamp><app><app_slug>a</app_slug></app></apps>", png);
    double longest = 0;
    for (auto _ : state) {
        Scratch scratch;
        PlatformConfig config;
        config.headless = false;  // the real clock; nothing is drawn
        config.book_dir = (scratch.dir / "book").string();
        config.data_dir = (scratch.dir / "data").string();
        Platform platform(config);
        CheckXMLUpdate list(platform);
        CheckIMGUpdate icon(platform);
        list.set_limits(0, 0, 1);
        icon.set_limits(0, 0, 1);
        int ready = 0;
        auto a = list.add_event_listener(CheckXMLUpdate::XML_READY, [&](Event&) { ++ready; });
        auto b = icon.add_event_listener(CheckIMGUpdate::IMG_READY, [&](Event&) { ++ready; });
        // Ticks of about 8 ms until both fetchers answer, the longest kept (from the second row
        // on: the first transfer of a process loads what the resolver and the protocols need).
        auto run = [&](const std::string& row, bool measured) {
            ready = 0;
            list.loadLatestXML(server.url(row, "applist_cy.xml"));
            icon.loadLatestIMG(server.url(row, "icon.png"));
            const auto deadline = steady::now() + std::chrono::seconds(60);
            while (ready < 2 && steady::now() < deadline) {
                auto t = steady::now();
                platform.step();
                if (measured) longest = std::max(longest, ms_since(t));
                std::this_thread::sleep_for(std::chrono::milliseconds(8));
            }
            return ready == 2;
        };
        run("good", false);
        // One list and one icon at a time, as the panel asks.
        for (const std::string& row : test::FaultServer::rows())
            if (!run(row, true))
                state.SkipWithError(("row " + row + " did not answer within a minute").c_str());
    }
    state.counters["longest_tick_ms"] = longest;
}
BENCHMARK(BM_LongestTickThroughTheFaultTable)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FillOfNineKeptIcons(benchmark::State& state) {
    Log::set_stderr_enabled(false);
    if (!fs::exists(SAMPLE + "/library.llb")) {
        state.SkipWithError("the sample book is not built");
        return;
    }
    Scratch scratch;
    // Every icon of the sample list kept on the device.
    fs::create_directories(scratch.dir / "data/downloads/img");
    for (const char* slug : {"coed", "mor", "fferm", "ser", "glaw"})
        fs::copy_file(SAMPLE + "/img/" + slug + ".png",
                      scratch.dir / "data/downloads/img" / (std::string(slug) + ".png"));
    for (const char* slug : {"tren", "draig", "lleuad", "balwn"})
        fs::copy_file(TEST_ICONS + "/" + slug + ".png",
                      scratch.dir / "data/downloads/img" / (std::string(slug) + ".png"));
    PlatformConfig config;
    config.book_dir = SAMPLE;
    config.data_dir = (scratch.dir / "data").string();
    Platform platform(config);
    BundleLoader library(platform);
    if (!library.load_from_book("library.llb")) {
        state.SkipWithError("library.llb does not load");
        return;
    }
    for (int i = 0; i < 100 && library.loading(); ++i) platform.step();
    auto panel = platform.symbols().create_as<AppLoader>(AppLoader::KIND, platform);
    if (!panel) {
        state.SkipWithError("the library has no AppLoader");
        return;
    }
    platform.stage().add_child(panel);
    double total = 0;
    int fills = 0;
    for (auto _ : state) {
        auto t = steady::now();
        panel->init("cy");
        for (int i = 0; i < 100 && !panel->ready(); ++i) platform.step();
        total += ms_since(t);
        ++fills;
        if (panel->holder_vector().size() != 9) state.SkipWithError("the row does not hold nine icons");
    }
    state.counters["fill_ms"] = total / std::max(fills, 1);
}
BENCHMARK(BM_FillOfNineKeptIcons)->Unit(benchmark::kMillisecond);

}  // namespace
