#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/render/BilinearPaint.hpp"
#include "platform/render/CairoHandles.hpp"

using namespace llyfr;

namespace {

// A picture as the vector cache makes them, with a clear ring around it (or, `to_edge`, drawn
// to its edges, which takes the slower road): soft edges, a see-through part and stripes that
// show any sampling slip.
CairoSurface picture(int w, int h, bool to_edge = false) {
    CairoSurface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    CairoContext cr(cairo_create(s.get()));
    cairo_arc(cr.get(), w / 2.0, h / 2.0, std::min(w, h) / 2.0 - 3, 0, 2 * M_PI);
    cairo_set_source_rgba(cr.get(), 0.95, 0.7, 0.1, 1);
    cairo_fill(cr.get());
    for (int i = 0; i < w / 6; ++i) {
        cairo_rectangle(cr.get(), 2 + i * 6, to_edge ? 0 : 6, 3, to_edge ? h : h - 12);
        cairo_set_source_rgba(cr.get(), 0.1 * (i % 10), 0.2, 0.8, 0.6);
        cairo_fill(cr.get());
    }
    cairo_surface_flush(s.get());
    return s;
}

CairoSurface screen(cairo_format_t format, int w, int h) {
    CairoSurface s(cairo_image_surface_create(format, w, h));
    CairoContext cr(cairo_create(s.get()));
    cairo_set_source_rgb(cr.get(), 0.3, 0.6, 0.9);
    cairo_paint(cr.get());
    return s;
}

uint32_t at(cairo_surface_t* s, int x, int y) {
    cairo_surface_flush(s);
    return reinterpret_cast<const uint32_t*>(
        cairo_image_surface_get_data(s) + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(s))[x];
}

// The largest channel difference between two surfaces of one size, the top byte left out for
// XRGB, and how many pixels differ at all.
struct Difference {
    int largest = 0;
    long pixels = 0;
};
Difference compare(cairo_surface_t* a, cairo_surface_t* b) {
    Difference d;
    bool opaque = cairo_image_surface_get_format(a) == CAIRO_FORMAT_RGB24;
    for (int y = 0; y < cairo_image_surface_get_height(a); ++y)
        for (int x = 0; x < cairo_image_surface_get_width(a); ++x) {
            uint32_t p = at(a, x, y), q = at(b, x, y);
            if (opaque) p &= 0xffffff, q &= 0xffffff;
            if (p == q) continue;
            ++d.pixels;
            for (int s = 0; s < 32; s += 8)
                d.largest = std::max(d.largest, std::abs(int((p >> s) & 0xff) - int((q >> s) & 0xff)));
        }
    return d;
}

Matrix placed(double x, double y, double degrees, double scale, int w, int h) {
    return Matrix::translation(x, y) * Matrix::rotation_degrees(degrees) * Matrix::scaling(scale, scale) *
           Matrix::translation(-w / 2.0, -h / 2.0);
}

void cairo_bilinear(cairo_t* cr, cairo_surface_t* pic, const Matrix& m) {
    cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
    cairo_save(cr);
    cairo_set_matrix(cr, &cm);
    cairo_set_source_surface(cr, pic, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace

// Turned, stretched and shrunk, onto either kind of screen: what a child sees is Cairo's
// bilinear picture, give or take a step or two of rounding, and nothing lands elsewhere.
TEST(BilinearPaint, LooksAsCairoDrawsIt) {
    struct Case {
        double degrees, scale;
        cairo_format_t format;
    } cases[] = {
        {4, 1.0, CAIRO_FORMAT_RGB24},    {-8, 1.05, CAIRO_FORMAT_RGB24}, {33, 0.95, CAIRO_FORMAT_ARGB32},
        {180, 1.0, CAIRO_FORMAT_ARGB32}, {0, 1.3, CAIRO_FORMAT_RGB24},   {90, 0.5, CAIRO_FORMAT_ARGB32},
    };
    for (bool to_edge : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.degrees) + " degrees, scale " + std::to_string(c.scale) +
                         (to_edge ? ", drawn to its edges" : ""));
            auto pic = picture(61, 47, to_edge);
            auto ours = screen(c.format, 160, 120), theirs = screen(c.format, 160, 120);
            Matrix m = placed(80.3, 60.6, c.degrees, c.scale, 61, 47);
            CairoContext a(cairo_create(ours.get())), b(cairo_create(theirs.get()));
            ASSERT_TRUE(paint_bilinear(a.get(), pic.get(), m));
            cairo_bilinear(b.get(), pic.get(), m);
            Difference d = compare(ours.get(), theirs.get());
            EXPECT_LE(d.largest, 3);
            EXPECT_LT(d.pixels, 61 * 47 * c.scale * c.scale) << "differences beyond the picture";
        }
}

// The screen renderer repaints damaged rectangles under a clip: a pixel must come out the
// same whichever rectangle, or group, holds it.
TEST(BilinearPaint, AClipOrAGroupChangesNoPixel) {
    for (bool to_edge : {false, true}) {
        SCOPED_TRACE(to_edge ? "drawn to its edges" : "with a clear ring");
        auto pic = picture(50, 40, to_edge);
        const Matrix m = placed(64.5, 48.25, 17, 1.02, 50, 40);
        auto whole = screen(CAIRO_FORMAT_ARGB32, 128, 96);
        {
            CairoContext cr(cairo_create(whole.get()));
            ASSERT_TRUE(paint_bilinear(cr.get(), pic.get(), m));
        }

        auto clipped = screen(CAIRO_FORMAT_ARGB32, 128, 96);
        const uint32_t untouched = at(clipped.get(), 0, 0);
        {
            CairoContext cr(cairo_create(clipped.get()));
            cairo_rectangle(cr.get(), 30, 20, 41, 37);  // cuts through the picture
            cairo_rectangle(cr.get(), 75, 50, 30, 30);
            cairo_clip(cr.get());
            ASSERT_TRUE(paint_bilinear(cr.get(), pic.get(), m));
        }
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 128; ++x) {
                bool in =
                    (x >= 30 && x < 71 && y >= 20 && y < 57) || (x >= 75 && x < 105 && y >= 50 && y < 80);
                ASSERT_EQ(at(clipped.get(), x, y), in ? at(whole.get(), x, y) : untouched) << x << "," << y;
            }

        // Drawn into a group that starts elsewhere on the screen, then put down.
        auto grouped = screen(CAIRO_FORMAT_ARGB32, 128, 96);
        {
            CairoContext cr(cairo_create(grouped.get()));
            cairo_rectangle(cr.get(), 21, 13, 90, 70);
            cairo_clip(cr.get());
            cairo_push_group(cr.get());
            ASSERT_TRUE(paint_bilinear(cr.get(), pic.get(), m));
            cairo_pop_group_to_source(cr.get());
            cairo_paint(cr.get());
        }
        EXPECT_EQ(compare(grouped.get(), whole.get()).pixels, 0);
    }
}

// Where the processor has wider instructions they are used; the pixels must not change with
// the machine.
TEST(BilinearPaint, TheWideKernelGivesTheBaselinesPixels) {
    const struct {
        double degrees, scale;
        cairo_format_t format;
    } cases[] = {{5, 1.0, CAIRO_FORMAT_RGB24},
                 {-37, 0.9, CAIRO_FORMAT_ARGB32},
                 {90, 1.7, CAIRO_FORMAT_RGB24},
                 {200, 0.45, CAIRO_FORMAT_ARGB32}};
    auto pic = picture(71, 53);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.degrees) + " degrees, scale " + std::to_string(c.scale));
        // Partly off the screen, so that samples fall outside the picture on every side.
        const Matrix m = placed(20.4, 95.7, c.degrees, c.scale, 71, 53);
        auto wide = screen(c.format, 120, 100), baseline = screen(c.format, 120, 100);
        CairoContext a(cairo_create(wide.get())), b(cairo_create(baseline.get()));
        ASSERT_TRUE(paint_bilinear(a.get(), pic.get(), m, BilinearKernel::Best));
        ASSERT_TRUE(paint_bilinear(b.get(), pic.get(), m, BilinearKernel::Baseline));
        EXPECT_EQ(compare(wide.get(), baseline.get()).pixels, 0);
        EXPECT_GT(compare(wide.get(), screen(c.format, 120, 100).get()).pixels, 200)
            << "the picture was drawn";
    }
}

// A large turned picture with clear corners and clear gaps inside (as a creature's picture
// has): the clear ends of each row are skipped, and no pixel may change for it, whether the
// whole picture or only a strip of it is repainted.
TEST(BilinearPaint, SkippingClearTexelsChangesNoPixel) {
    CairoSurface pic(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 150, 120));
    {
        CairoContext cr(cairo_create(pic.get()));
        cairo_arc(cr.get(), 75, 60, 50, 0, 2 * M_PI);
        cairo_set_source_rgba(cr.get(), 0.9, 0.5, 0.1, 0.8);
        cairo_fill(cr.get());
        cairo_rectangle(cr.get(), 60, 10, 9, 100);  // a thin spine past the disc
        cairo_set_source_rgba(cr.get(), 0.1, 0.3, 0.7, 1);
        cairo_fill(cr.get());
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
        cairo_arc(cr.get(), 95, 60, 12, 0, 2 * M_PI);  // a hole
        cairo_fill(cr.get());
        cairo_surface_flush(pic.get());
    }
    const struct {
        double degrees, scale;
        bool strip;
    } cases[] = {{3, 1.0, false}, {-41, 0.95, false}, {90, 1.2, false}, {137, 1.0, true}, {-10, 0.8, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.degrees) + " degrees, scale " + std::to_string(c.scale) +
                     (c.strip ? ", a strip" : ""));
        const Matrix m = placed(100.5, 90.25, c.degrees, c.scale, 150, 120);
        auto skipped = screen(CAIRO_FORMAT_RGB24, 200, 180), every = screen(CAIRO_FORMAT_RGB24, 200, 180);
        CairoContext a(cairo_create(skipped.get())), b(cairo_create(every.get()));
        for (cairo_t* cr : {a.get(), b.get()})
            if (c.strip) {
                cairo_rectangle(cr, 0, 40, 200, 90);
                cairo_clip(cr);
            }
        ASSERT_TRUE(paint_bilinear(a.get(), pic.get(), m, BilinearKernel::Best));
        ASSERT_TRUE(paint_bilinear(b.get(), pic.get(), m, BilinearKernel::Baseline));
        EXPECT_EQ(compare(skipped.get(), every.get()).pixels, 0);
        EXPECT_GT(compare(skipped.get(), screen(CAIRO_FORMAT_RGB24, 200, 180).get()).pixels, 3000)
            << "the picture was drawn";
    }
}

// What it does not take on, it leaves to Cairo, having drawn nothing.
TEST(BilinearPaint, LeavesToCairoWhatItCannotDoExactly) {
    auto pic = picture(30, 30);
    const Matrix m = placed(40, 40, 10, 1, 30, 30);
    auto target = screen(CAIRO_FORMAT_ARGB32, 80, 80);
    auto before = screen(CAIRO_FORMAT_ARGB32, 80, 80);
    CairoContext cr(cairo_create(target.get()));

    cairo_save(cr.get());
    cairo_arc(cr.get(), 40, 40, 20, 0, 2 * M_PI);  // not rectangles
    cairo_clip(cr.get());
    EXPECT_FALSE(paint_bilinear(cr.get(), pic.get(), m));
    cairo_restore(cr.get());

    cairo_save(cr.get());
    cairo_rectangle(cr.get(), 10.5, 10, 50, 50);  // not on whole pixels
    cairo_clip(cr.get());
    EXPECT_FALSE(paint_bilinear(cr.get(), pic.get(), m));
    cairo_restore(cr.get());

    cairo_save(cr.get());
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_ADD);
    EXPECT_FALSE(paint_bilinear(cr.get(), pic.get(), m));
    cairo_restore(cr.get());

    EXPECT_FALSE(paint_bilinear(cr.get(), pic.get(), Matrix::scaling(0, 1)));
    EXPECT_FALSE(paint_bilinear(cr.get(), pic.get(), Matrix{NAN, 0, 0, 1, 0, 0}));
    EXPECT_EQ(compare(target.get(), before.get()).pixels, 0);
}
