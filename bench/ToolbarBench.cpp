// The toolbar's costs on the built sample book, headless:
// - from a bare platform to the first page shown with the toolbar built and every menu's
//   thumbnails queued (goal: under 150 ms);
// - openSubMenu's own work, the Pages menu's thumbnails already in (goal: under 1 ms);
// - one frame drawn while the Pages menu slides down over a story page (goal: under 8 ms).

#include <benchmark/benchmark.h>

#include <filesystem>

#include "Scratch.hpp"
#include "StartedBook.hpp"
#include "book/navigation/PageTypeRegistry.hpp"
#include "book/shell/BookPageTypes.hpp"
#include "book/shell/Main.hpp"
#include "book/toolbar/Toolbar.hpp"
#include "book/ui/AboutScreen.hpp"
#include "platform/Platform.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/Renderer.hpp"

using namespace llyfr;
using namespace llyfr::book;
namespace fs = std::filesystem;
using llyfr::bench::Scratch;

namespace {

const std::string SAMPLE = llyfr::bench::sample_book();

// The sample book started on story page 1, run until that page is on show.
struct Started : llyfr::bench::StartedBook {
    explicit Started(const Scratch& s) : StartedBook(s, "swf/story/story_1") {}
    Toolbar& toolbar() { return *main->state().toolbar; }
    std::shared_ptr<SubMenu> pages() {
        for (auto& b : toolbar().state().button_array)
            if (b->name() == "btnPages") return b->submenu_sprite();
        return nullptr;
    }
    // Until every menu's thumbnails are in.
    bool settle() {
        for (int i = 0; i < 100; ++i) {
            bool all = true;
            for (auto& b : toolbar().state().button_array)
                // The settings screen is a sub-menu with no thumbnails to wait for.
                all = all && (std::dynamic_pointer_cast<AboutScreen>(b->submenu_sprite()) ||
                              b->submenu_sprite()->thumbnails_built());
            if (all) return true;
            platform.step();
        }
        return false;
    }
};

}  // namespace

static void BM_StartToFirstPageWithThumbnailsQueued(benchmark::State& state) {
    if (!fs::exists(SAMPLE + "/library.llb")) return state.SkipWithError("the sample book is not built");
    Log::set_stderr_enabled(false);
    Scratch s;
    for (auto _ : state) {
        Started book(s);
        if (!book.shown) return state.SkipWithError("no page was shown");
        state.PauseTiming();
        book.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstPageWithThumbnailsQueued)->Unit(benchmark::kMillisecond);

static void BM_OpenSubMenu(benchmark::State& state) {
    if (!fs::exists(SAMPLE + "/library.llb")) return state.SkipWithError("the sample book is not built");
    Log::set_stderr_enabled(false);
    Scratch s;
    Started book(s);
    if (!book.settle() || !book.pages()) return state.SkipWithError("the Pages menu is not built");
    auto pages = book.pages();
    for (auto _ : state) {
        book.toolbar().openSubMenu(pages);
        state.PauseTiming();
        book.toolbar().closeToolbar();
        book.platform.run_for(0.6);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenSubMenu)->Unit(benchmark::kMicrosecond);

static void BM_FrameWithThePagesMenuSliding(benchmark::State& state) {
    if (!fs::exists(SAMPLE + "/library.llb")) return state.SkipWithError("the sample book is not built");
    Log::set_stderr_enabled(false);
    Scratch s;
    Started book(s);
    if (!book.settle() || !book.pages()) return state.SkipWithError("the Pages menu is not built");
    Image screen(Stage::DESIGN_WIDTH, Stage::DESIGN_HEIGHT);
    for (auto _ : state) {
        state.PauseTiming();
        if (!book.toolbar().moving()) {
            book.toolbar().closeToolbar();
            book.platform.run_for(0.6);
            book.toolbar().openSubMenu(book.pages());
        }
        book.platform.step();
        state.ResumeTiming();
        Renderer::render_screen(book.platform.stage(), screen, Color::white());
        benchmark::DoNotOptimize(screen.data());
    }
}
BENCHMARK(BM_FrameWithThePagesMenuSliding)->Unit(benchmark::kMillisecond);
