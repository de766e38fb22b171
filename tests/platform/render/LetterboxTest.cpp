/*
 * Checks how a 1024 x 768 design space is fitted into an output of another shape, and how window,
 * touch and high-density points are mapped back. The last test closes the circle: it draws the
 * stage at the fitted scale, finds the object in the picture, maps that place back and taps there.
 */
#include <gtest/gtest.h>

#include "platform/Platform.hpp"
#include "platform/display/Shape.hpp"
#include "platform/input/PointerEvent.hpp"
#include "platform/render/Letterbox.hpp"
#include "platform/render/Renderer.hpp"

using namespace llyfr;

TEST(Letterbox, FitsAndCentresTheDesignSpace) {
    struct Case {
        int ow, oh;
        Letterbox want;
    };
    // The smaller ratio scales both axes. For 1280 x 720 that is 0.9375, not 1.25, giving 960 x
    // 720; the 320 spare pixels are split into bars of 160. An output without width gives an empty
    // box.
    const Case cases[] = {
        {1024, 768, {1024, 768, 0, 0, 1024, 768}},
        {1280, 720, {1024, 768, 160, 0, 960, 720}},  // bars left and right
        {800, 800, {1024, 768, 0, 100, 800, 600}},   // bars above and below
        {2048, 1536, {1024, 768, 0, 0, 2048, 1536}},
        {0, 720, {1024, 768, 0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Letterbox::fit(1024, 768, c.ow, c.oh), c.want) << c.ow << "x" << c.oh;
}

TEST(Letterbox, MapsWindowTouchAndHiDpiPointsToDesignSpace) {
    auto wide = Letterbox::fit(1024, 768, 1280, 720);
    // The bar is taken off before dividing by the scale: x 640 gives (640 - 160) / 0.9375 = 512.
    EXPECT_EQ(wide.to_design({160, 0}), (Point{0, 0}));
    EXPECT_EQ(wide.to_design({640, 360}), (Point{512, 384}));
    EXPECT_EQ(wide.to_design({1120, 720}), (Point{1024, 768}));
    EXPECT_LT(wide.to_design({100, 10}).x, 0);  // over a bar: outside the design space
    // Touches come as fractions of the whole output, bars included, so 0.5 means pixel 640 of
    // 1280.
    EXPECT_EQ(wide.touch_to_design(0.5, 0.5, 1280, 720), (Point{512, 384}));

    auto square = Letterbox::fit(1024, 768, 800, 800);
    EXPECT_EQ(square.to_design({400, 400}), (Point{512, 384}));
    EXPECT_EQ(square.to_design({0, 100}), (Point{0, 0}));
    // 0.875 x 800 is 700, the picture's lower edge: a bar of 100 plus 600.
    EXPECT_EQ(square.touch_to_design(1, 0.875, 800, 800), (Point{1024, 768}));

    // A window of 640 x 360 units drawn on 1280 x 720 pixels.
    EXPECT_EQ(wide.window_to_design({320, 180}, 640, 360, 1280, 720), (Point{512, 384}));
    // 80 units are 160 pixels here, exactly where the left bar ends.
    EXPECT_EQ(wide.window_to_design({80, 0}, 640, 360, 1280, 720), (Point{0, 0}));
}

// The window's picture is the design space drawn at the letterbox's scale between black
// bars. A pointer at the window pixel where an object shows reaches that object.
TEST(Letterbox, TapAtTheDrawnPlaceReachesTheObject) {
    for (auto [ow, oh] : {std::pair{1280, 720}, {800, 800}}) {
        Platform p;
        auto button = std::make_shared<Container>();
        auto face = std::make_shared<Shape>();
        face->begin_fill(Color::rgb(0xFF0000));
        face->draw_rect(0, 0, 40, 30);
        face->end_fill();
        button->add_child(face);
        button->set_position(900, 60);
        p.stage().add_child(button);
        int taps = 0;
        button->add_event_listener(pointer::TAP, [&](Event&) { ++taps; });

        auto box = Letterbox::fit(1024, 768, ow, oh);
        // The frame holds the picture without its bars, so their offset is added when the window
        // point is made.
        Image frame(box.width, box.height);
        Renderer::render_screen(p.stage(), frame, Color::white(),
                                Matrix::scaling(box.scale_x(), box.scale_y()));
        // Find the red object's middle in window pixels.
        long sx = 0, sy = 0, n = 0;
        // Only pure red counts, which leaves out edge pixels blended with the background.
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (frame.pixel(x, y) == 0xFFFF0000u) sx += x, sy += y, ++n;
        ASSERT_GT(n, 0);
        // The mean of pixel indices names a pixel's corner; the half moves it to the centre.
        Point window{box.x + double(sx) / n + 0.5, box.y + double(sy) / n + 0.5};

        Point design = box.to_design(window);
        // The face spans 900..940 by 60..90, so its middle is (920, 75).
        EXPECT_NEAR(design.x, 920, 1.5) << ow << "x" << oh;
        EXPECT_NEAR(design.y, 75, 1.5) << ow << "x" << oh;
        p.input().press(design);
        p.input().release(design);
        p.step();
        EXPECT_EQ(taps, 1) << ow << "x" << oh;
    }
}
