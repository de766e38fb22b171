// The jigsaw and colouring pages of the built sample book, headless on one core:
// - cutting twelve pieces (a 4 x 3 grid of tabbed outlines) from jigsaw_1's 600 x 450 SVG
//   picture: the page's init, the picture drawn once and each piece cut, with the picture's
//   vectors drawn for the first time (cold) and from the documents' kept pictures. Goal: under
//   30 ms.
// - a jigsaw drag frame with those twelve pieces: the pointer moves, the tick runs and the whole
//   screen is rendered. Goal: under 6 ms.
// - a frame of create_1 with an open 500-point stroke across the screen. Goal: under 8 ms.
// - mergeCanvas after a 500-point stroke across the screen, with the pencil and with the magic
//   tool (masked: its group is kept to the stroke's bounds). Goal: under 8 ms.
// - a save's part on the main thread: the layer drawn on white and handed to the photo library.
//   Goal: under 10 ms. The PNG encoding, on the worker, is measured alone.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "SamplePage.hpp"
#include "Scratch.hpp"
#include "book/activities/DrawPage.hpp"
#include "book/activities/JigsawPage.hpp"
#include "platform/display/Shape.hpp"
#include "platform/render/Png.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/system/PhotoLibrary.hpp"

using namespace llyfr;
using namespace llyfr::book;
using llyfr::bench::open_sample_page;
using Page = llyfr::bench::SamplePage;
using llyfr::bench::Scratch;

namespace {

// `pictures`: where the photo library saves.
PlatformConfig bench_config(const std::string& pictures = {}) {
    PlatformConfig c;
    c.pictures_dir = pictures;
    c.book_id = "bench";
    return c;
}

// jigsaw_1's root with twelve outlines of 150 x 150 cells (round tabs on the inner edges) in
// place of its six.
std::shared_ptr<Clip> twelve_pieces(Page& p) {
    auto root = p.bundle->bundle()->create("Page");
    auto* shapes = root->find_as<Container>("scene.jigsaw_shapes");
    if (!shapes) return nullptr;
    shapes->remove_all_children();
    constexpr double X = 212, Y = 150, CELL = 150, TAB = 22;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            auto outline = std::make_shared<Container>();
            outline->set_name("shape_" + std::to_string(row * 4 + col + 1));
            auto s = std::make_shared<Shape>();
            s->begin_fill(Color::black());
            double left = col > 0 ? TAB : 0, top = row > 0 ? TAB : 0;
            s->draw_rect(left, top, CELL, CELL);
            // Knobs to the left and above, taken from the neighbours' cells.
            if (col > 0) s->draw_circle(TAB, top + CELL / 2, TAB);
            if (row > 0) s->draw_circle(left + CELL / 2, TAB, TAB);
            s->end_fill();
            outline->add_child(s);
            outline->set_position(X + col * CELL - left, Y + row * CELL - top);
            outline->set_visible(false);
            shapes->add_child(outline);
        }
    }
    return root;
}

}  // namespace

static void BM_JigsawCutTwelvePieces(benchmark::State& state) {
    auto p = open_sample_page(state, "swf/games/jigsaw_1", bench_config());
    if (!p) return;
    for (auto _ : state) {
        state.PauseTiming();
        auto root = twelve_pieces(*p);
        if (!root) return state.SkipWithError("no jigsaw_shapes");
        state.ResumeTiming();
        auto page = p->start<JigsawPage>(JigsawPage::TYPE, root);
        state.PauseTiming();
        if (page->state().shape_amount != 12) return state.SkipWithError("not twelve pieces");
        page->cleanUp();
        page->remove_from_parent();
        page.reset();
        p->platform.step();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_JigsawCutTwelvePieces)->Unit(benchmark::kMillisecond);

// As above, on a bundle loaded afresh each time: the picture's vectors are drawn, not served
// from the pictures a document keeps of the scales it has drawn.
static void BM_JigsawCutTwelvePiecesCold(benchmark::State& state) {
    auto p = open_sample_page(state, "swf/games/jigsaw_1", bench_config());
    if (!p) return;
    for (auto _ : state) {
        state.PauseTiming();
        p->bundle = p->load("swf/games/jigsaw_1.llb");
        auto root = p->bundle ? twelve_pieces(*p) : nullptr;
        if (!root) return state.SkipWithError("no jigsaw_shapes");
        state.ResumeTiming();
        auto page = p->start<JigsawPage>(JigsawPage::TYPE, root);
        state.PauseTiming();
        page->cleanUp();
        page->remove_from_parent();
        page.reset();
        p->platform.step();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_JigsawCutTwelvePiecesCold)->Unit(benchmark::kMillisecond)->Iterations(10);

static void BM_JigsawDragFrameTwelvePieces(benchmark::State& state) {
    auto p = open_sample_page(state, "swf/games/jigsaw_1", bench_config());
    if (!p) return;
    auto page = p->start<JigsawPage>(JigsawPage::TYPE, twelve_pieces(*p));
    p->platform.step();
    // The topmost piece, picked up by its middle.
    const auto& piece = page->state().shape_array.back();
    Point size = page->piece_size(*piece);
    Point at{piece->x() + size.x / 2, piece->y() + size.y / 2};
    p->platform.input().move(at);
    p->platform.input().press(at);
    p->platform.step();
    if (!page->dragging()) return state.SkipWithError("the drag did not start");
    Image screen(Stage::DESIGN_WIDTH, Stage::DESIGN_HEIGHT);
    int i = 0;
    for (auto _ : state) {
        // To and fro over the board, never near enough home to matter (no release).
        double x = 300 + (i++ % 40) * 10;
        p->platform.input().move({x, 250 + (i % 7) * 30.0});
        p->platform.step();
        Renderer::render_screen(p->platform.stage(), screen, Color::white());
        benchmark::DoNotOptimize(screen.pixel(0, 0));
    }
}
BENCHMARK(BM_JigsawDragFrameTwelvePieces)->Unit(benchmark::kMillisecond);

namespace {

// A 500-point stroke from the left edge to the right, waving up and down.
Point stroke_point(int k) { return {20 + k * 1.96, 360 + 120 * std::sin(k * 0.05)}; }

void draw_stroke(Shape& s) {
    Point first = stroke_point(0);
    s.move_to(first.x - 1, first.y - 1);
    for (int k = 0; k < 500; ++k) s.line_to(stroke_point(k).x, stroke_point(k).y);
}

}  // namespace

static void BM_DrawFrameWithAnOpenStroke(benchmark::State& state) {
    auto p = open_sample_page(state, "swf/create/create_1", bench_config());
    if (!p) return;
    auto page = p->start<DrawPage>(DrawPage::TYPE);
    p->platform.run_for(3);
    // Pressed and moved through 499 more points, not let go.
    p->platform.input().move(stroke_point(0));
    p->platform.input().press(stroke_point(0));
    p->platform.step();
    for (int k = 1; k < 500; ++k) {
        p->platform.input().move(stroke_point(k));
        p->platform.step();
    }
    if (!page->stroke_open()) return state.SkipWithError("the stroke did not stay open");
    Image screen(Stage::DESIGN_WIDTH, Stage::DESIGN_HEIGHT);
    for (auto _ : state) {
        Renderer::render_screen(p->platform.stage(), screen, Color::white());
        benchmark::DoNotOptimize(screen.pixel(0, 0));
    }
}
BENCHMARK(BM_DrawFrameWithAnOpenStroke)->Unit(benchmark::kMillisecond);

static void BM_DrawMergeAfterAStrokeAcross(benchmark::State& state) {
    auto p = open_sample_page(state, "swf/create/create_1", bench_config());
    if (!p) return;
    auto page = p->start<DrawPage>(DrawPage::TYPE);
    p->platform.run_for(3);
    const bool magic = state.range(0) == 1;
    state.SetLabel(magic ? "magic" : "pencil");
    for (auto _ : state) {
        state.PauseTiming();
        draw_stroke(magic ? page->canvasMagic() : page->canvasColor());
        state.ResumeTiming();
        page->mergeCanvas();
    }
}
BENCHMARK(BM_DrawMergeAfterAStrokeAcross)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_DrawSaveMainThread(benchmark::State& state) {
    Scratch pictures;
    auto p = open_sample_page(state, "swf/create/create_1", bench_config(pictures.dir.string()));
    if (!p) return;
    auto page = p->start<DrawPage>(DrawPage::TYPE);
    p->platform.run_for(3);
    draw_stroke(page->canvasColor());
    page->mergeCanvas();
    for (auto _ : state) {
        // What save_image does before the worker takes over.
        auto picture = Renderer::snapshot(page->drawingHolder(), 1024, 768, Color::white());
        Connection c = p->platform.photos().save(std::move(picture), nullptr);
        state.PauseTiming();
        while (p->platform.scheduler().pending_jobs() > 0) p->platform.step();
        state.ResumeTiming();
    }
    page->cleanUp();
}
BENCHMARK(BM_DrawSaveMainThread)->Unit(benchmark::kMillisecond)->Iterations(20);

static void BM_DrawSavePngEncode(benchmark::State& state) {
    auto p = open_sample_page(state, "swf/create/create_1", bench_config());
    if (!p) return;
    auto page = p->start<DrawPage>(DrawPage::TYPE);
    p->platform.run_for(3);
    draw_stroke(page->canvasColor());
    page->mergeCanvas();
    auto picture = Renderer::snapshot(page->drawingHolder(), 1024, 768, Color::white());
    for (auto _ : state) benchmark::DoNotOptimize(encode_png(*picture).size());
}
BENCHMARK(BM_DrawSavePngEncode)->Unit(benchmark::kMillisecond);
