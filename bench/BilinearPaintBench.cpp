// The sampler that paints turned and stretched cached pictures on the screen: a creature's
// picture as the vector cache holds it (soft edges, a clear surround and a clear ring of
// texels), turned a few degrees and scaled a little, onto a window-sized XRGB screen inside
// whole-pixel damage rectangles. Reports nanoseconds per pixel of the rectangles painted.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cmath>

#include "platform/render/BilinearPaint.hpp"
#include "platform/render/CairoHandles.hpp"

using namespace llyfr;

namespace {

// A body with a gradient and an outline, eyes, a mouth and ears, drawn inside a one-texel
// clear ring as the cache draws its pictures.
CairoSurface creature(int w, int h) {
    CairoSurface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    CairoContext c(cairo_create(s.get()));
    cairo_t* cr = c.get();
    cairo_translate(cr, 1, 1);
    const double iw = w - 2, ih = h - 2;
    cairo_save(cr);
    cairo_translate(cr, iw / 2, ih * 0.58);
    cairo_scale(cr, iw * 0.38, ih * 0.34);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    CairoPattern g(cairo_pattern_create_linear(0, 0, 0, ih));
    cairo_pattern_add_color_stop_rgb(g.get(), 0, 0.4, 0.7, 0.3);
    cairo_pattern_add_color_stop_rgb(g.get(), 1, 0.13, 0.2, 0.27);
    cairo_set_source(cr, g.get());
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.07, 0.07, 0.07);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    for (double side : {-1.0, 1.0}) {
        cairo_move_to(cr, iw / 2 + side * iw * 0.25, ih * 0.3);
        cairo_line_to(cr, iw / 2 + side * iw * 0.4, ih * 0.05);
        cairo_line_to(cr, iw / 2 + side * iw * 0.1, ih * 0.27);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.4, 0.7, 0.3);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.07, 0.07, 0.07);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_arc(cr, iw / 2 + side * iw * 0.15, ih * 0.46, iw * 0.09, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
        cairo_arc(cr, iw / 2 + side * iw * 0.13, ih * 0.47, iw * 0.04, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_fill(cr);
    }
    cairo_move_to(cr, iw * 0.33, ih * 0.7);
    cairo_curve_to(cr, iw * 0.45, ih * 0.8, iw * 0.55, ih * 0.8, iw * 0.67, ih * 0.7);
    cairo_set_source_rgba(cr, 0.2, 0, 0, 0.8);
    cairo_set_line_width(cr, 4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_surface_flush(s.get());
    return s;
}

}  // namespace

// Arguments: the picture's width and height, and how many damage rectangles the picture's
// bounds are cut into (a creature that moves damages its old and its new place).
static void BM_BilinearPaintTurned(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const int bands = static_cast<int>(state.range(2));
    CairoSurface pic = creature(w, h);
    CairoSurface screen(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1024, 768));
    CairoContext cr(cairo_create(screen.get()));
    cairo_set_source_rgb(cr.get(), 0.9, 0.85, 0.7);
    cairo_paint(cr.get());

    // A creature's loop: a few turns and sizes, drawn in turn.
    struct Pose {
        double degrees, scale;
    };
    const Pose poses[] = {{-4, 0.97}, {2.5, 1.0}, {5, 1.04}, {-1.5, 0.95}};
    struct Placed {
        Matrix m;
        int x0, y0, x1, y1;
    };
    std::vector<Placed> placed;
    long long pixels = 0;
    for (const auto& p : poses) {
        Matrix m = Matrix::translation(400.3, 300.6) * Matrix::rotation_degrees(p.degrees) *
                   Matrix::scaling(p.scale, p.scale) * Matrix::translation(-w / 2.0, -h / 2.0);
        Rect r = m.apply(Rect{0, 0, double(w), double(h)});
        Placed q{m, int(std::floor(r.x)), int(std::floor(r.y)), int(std::ceil(r.right())),
                 int(std::ceil(r.bottom()))};
        placed.push_back(q);
        // Bands with a one-pixel gap between them, so the clip stays that many rectangles.
        const int band = (q.y1 - q.y0) / bands;
        for (int i = 0; i < bands; ++i)
            pixels +=
                static_cast<long long>(q.x1 - q.x0) * (i + 1 < bands ? band - 1 : q.y1 - q.y0 - i * band);
    }

    size_t k = 0;
    long long painted = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const Placed& q = placed[k++ % placed.size()];
        cairo_save(cr.get());
        const int band = (q.y1 - q.y0) / bands;
        for (int i = 0; i < bands; ++i) {
            const int y = q.y0 + i * band, y_end = i + 1 < bands ? y + band - 1 : q.y1;
            cairo_rectangle(cr.get(), q.x0, y, q.x1 - q.x0, y_end - y);
        }
        cairo_clip(cr.get());
        benchmark::DoNotOptimize(paint_bilinear(cr.get(), pic.get(), q.m));
        cairo_restore(cr.get());
    }
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    painted = pixels * static_cast<long long>(state.iterations()) / static_cast<long long>(placed.size());
    state.counters["ns_a_pixel"] = ns / double(std::max<long long>(1, painted));
}
BENCHMARK(BM_BilinearPaintTurned)->Args({180, 170, 1})->Args({240, 190, 2})->Args({240, 190, 3});
