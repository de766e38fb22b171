// The settings screen's language switch on the built sample book, headless: from the tap to the
// rebuilt page's first frame drawn (Main's reload of the language file, the re-texting of the
// loader, the toolbar and the open screen, the "refresh" request, the page made again and
// drawn under the open screen). The page bundle is decoded again at every rebuild on a worker;
// that decoding is timed on its own each iteration and left out of the figure, so it shows the
// runtime's own work (goal: under 50 ms). `with_decoding` is the whole time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "Scratch.hpp"
#include "StartedBook.hpp"
#include "book/gate/ParentalGate.hpp"
#include "book/navigation/PageLoader.hpp"
#include "book/navigation/PageTypeRegistry.hpp"
#include "book/shell/BookPageTypes.hpp"
#include "book/shell/Main.hpp"
#include "book/toolbar/Toolbar.hpp"
#include "book/ui/AboutScreen.hpp"
#include "book/ui/LanguageBtn.hpp"
#include "platform/Platform.hpp"
#include "platform/bundle/BundleDecoder.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/files/ZipSource.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/text/TextField.hpp"

using namespace llyfr;
using namespace llyfr::book;
namespace fs = std::filesystem;
using llyfr::bench::Scratch;
using Wall = std::chrono::steady_clock;

namespace {

const std::string SAMPLE = llyfr::bench::sample_book();
const std::string PAGE = "swf/story/story_1";

// The sample book on story page 1 with the settings screen open and its gate passed.
struct Open : llyfr::bench::StartedBook {
    AboutScreen* screen = nullptr;

    explicit Open(const Scratch& s) : StartedBook(s, PAGE) {
        Toolbar& toolbar = *main->state().toolbar;
        for (auto& b : toolbar.state().button_array)
            if (auto s = std::dynamic_pointer_cast<AboutScreen>(b->submenu_sprite())) screen = s.get();
        if (!screen) return;
        toolbar.openSubMenu(std::static_pointer_cast<SubMenu>(screen->shared_from_this()));
        platform.run_for(0.6);
        platform.input().text(std::to_string(screen->settings_gate()->answer()));
        platform.input().key_down("Return");
        platform.step();
    }
    bool ready() const { return screen && !screen->settings_gate()->shown(); }
    void settle() {
        for (int i = 0; i < 100 && main->state().page_control->busy(); ++i) platform.step();
    }
};

}  // namespace

static void BM_LanguageTapToTheRebuiltPagesFirstFrame(benchmark::State& state) {
    if (!fs::exists(SAMPLE + "/library.llb")) return state.SkipWithError("the sample book is not built");
    Log::set_stderr_enabled(false);
    Scratch s;
    Open book(s);
    if (!book.ready()) return state.SkipWithError("the settings screen did not open");
    auto bytes = book.platform.book_files().read(PAGE + ".llb");
    if (!bytes) return state.SkipWithError("the page bundle cannot be read");
    auto page_bytes = std::make_shared<const Bytes>(std::move(*bytes));
    Image screen(Stage::DESIGN_WIDTH, Stage::DESIGN_HEIGHT);
    bool english = false;
    double whole = 0;
    for (auto _ : state) {
        auto start = Wall::now();
        english = !english;
        if (english)
            book.screen->language_btn()->switch_left();
        else
            book.screen->language_btn()->switch_right();
        book.settle();
        Renderer::render_screen(book.platform.stage(), screen, Color::white());
        benchmark::DoNotOptimize(screen.data());
        auto end = Wall::now();
        // The same decoding the loader's worker did, alone.
        auto zip = ZipSource::open_bytes(page_bytes, PAGE + ".llb");
        auto decoded = decode_bundle(**zip, PAGE + ".llb");
        benchmark::DoNotOptimize(decoded);
        auto decoding = Wall::now() - end;
        const double total = std::chrono::duration<double>(end - start).count();
        whole += total;
        state.SetIterationTime(std::max(0.0, total - std::chrono::duration<double>(decoding).count()));
    }
    state.counters["with_decoding_ms"] =
        benchmark::Counter(whole * 1000 / static_cast<double>(state.iterations()));
    if (book.shown < 2) state.SkipWithError("the page was not rebuilt");
}
BENCHMARK(BM_LanguageTapToTheRebuiltPagesFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
