// From process start to the first page shown, headless, on the small test book: the whole
// program (exec, libraries, platform, settings store, start-up files, library and first
// bundle) run to a script that quits at once; and in process, from a bare platform to the
// first "page_shown".

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "Scratch.hpp"
#include "book/navigation/PageLoader.hpp"
#include "book/navigation/PageTypeRegistry.hpp"
#include "book/shell/BookPageTypes.hpp"
#include "book/shell/Main.hpp"
#include "platform/Platform.hpp"
#include "platform/log/Log.hpp"

using namespace llyfr;
using namespace llyfr::book;
namespace fs = std::filesystem;
using llyfr::bench::Scratch;

extern char** environ;

namespace {

const std::string BOOK = std::string(LLYFR_SOURCE_DIR) + "/tests/data/books/nav";

}  // namespace

// The script ends the run on the tick after the first page is shown.
static void BM_ProcessStartToFirstPage(benchmark::State& state) {
    Scratch s;
    std::string llyfr = (fs::path(LLYFR_BIN_DIR) / "llyfr").string();
    std::ofstream(s.dir / "script.txt") << "wait 0.1\nquit\n";
    std::vector<std::string> args = {llyfr,        "--headless",
                                     "--book",     BOOK,
                                     "--script",   (s.dir / "script.txt").string(),
                                     "--data-dir", (s.dir / "data").string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    setenv("XDG_STATE_HOME", (s.dir / "state").c_str(), 1);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, llyfr.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("llyfr cannot be started");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("llyfr did not run the book");
            return;
        }
    }
}
BENCHMARK(BM_ProcessStartToFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_MainStartToFirstPage(benchmark::State& state) {
    Log::set_stderr_enabled(false);
    Scratch s;
    for (auto _ : state) {
        PlatformConfig c;
        c.book_dir = BOOK;
        c.data_dir = (s.dir / "data").string();
        Platform platform(c);
        PageTypeRegistry types;
        add_book_page_types(types);
        bool shown = false;
        platform.trace().subscribe([&](const std::string& line) {
            if (line.find("\"event\":\"page_shown\"") != std::string::npos) shown = true;
        });
        Main main(platform, types);
        main.start();
        for (int i = 0; i < 100 && !shown; ++i) platform.step();
        if (!shown) state.SkipWithError("no page was shown");
        main.shutdown();
    }
}
BENCHMARK(BM_MainStartToFirstPage)->Unit(benchmark::kMillisecond);
