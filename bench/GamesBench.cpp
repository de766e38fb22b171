// The game pages of the built sample book, headless on one core:
// - a drag tick of puzzle_1 with the screen drawn: the pointer moves, the tick runs (the drag
//   follows it) and the whole screen is rendered. Goal: under 6 ms.
// - a spot-the-difference page's init on game_1: texts, the bundle put on, every difference
//   armed, the prompt started (making the page on its symbol and its cleanUp are left out of the
//   timing). Goal: under 5 ms.

#include <benchmark/benchmark.h>

#include <memory>

#include "SamplePage.hpp"
#include "book/activities/ShapePage.hpp"
#include "book/activities/SpotTheDifPage.hpp"
#include "platform/render/Renderer.hpp"

using namespace llyfr;
using namespace llyfr::book;
using llyfr::bench::open_sample_page;

static void BM_PuzzleDragTickDrawn(benchmark::State& state) {
    auto g = open_sample_page(state, "swf/games/puzzle_1");
    if (!g) return;
    auto page = g->start<ShapePage>(ShapePage::TYPE);
    g->platform.step();
    // The bone, picked up where it lies.
    Point at{830, 190};
    g->platform.input().move(at);
    g->platform.input().press(at);
    g->platform.step();
    if (!page->dragging()) return state.SkipWithError("the drag did not start");
    Image screen(Stage::DESIGN_WIDTH, Stage::DESIGN_HEIGHT);
    int i = 0;
    for (auto _ : state) {
        // To and fro across the right half, away from the outlines.
        double x = 700 + (i++ % 40) * 6;
        g->platform.input().move({x, 200 + (i % 7) * 20.0});
        g->platform.step();
        Renderer::render_screen(g->platform.stage(), screen, Color::white());
        benchmark::DoNotOptimize(screen.pixel(0, 0));
    }
}
BENCHMARK(BM_PuzzleDragTickDrawn)->Unit(benchmark::kMillisecond);

static void BM_SpotPageInit(benchmark::State& state) {
    auto g = open_sample_page(state, "swf/games/game_1");
    if (!g) return;
    for (auto _ : state) {
        state.PauseTiming();
        auto page = g->make<SpotTheDifPage>(SpotTheDifPage::TYPE);
        state.ResumeTiming();
        g->start(*page);
        state.PauseTiming();
        if (page->difference_count() != 5) return state.SkipWithError("not armed");
        page->cleanUp();
        page->remove_from_parent();
        page.reset();
        g->platform.step();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SpotPageInit)->Unit(benchmark::kMillisecond);
