#pragma once
// A stage with a full-screen "page" under the buttons, which records every touch that
// reaches it, and clips with a filled square to serve as faces.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.hpp"
#include "platform/display/Clip.hpp"
#include "platform/display/Shape.hpp"
#include "platform/input/PointerEvent.hpp"
#include "support/Touch.hpp"

namespace llyfr::test {

inline void fill_square(Container& c, double size, double x0 = 0) {
    auto s = std::make_shared<Shape>();
    s->begin_fill(Color::rgb(0x3366CC));
    s->draw_rect(x0, 0, size, size);
    s->end_fill();
    c.add_child(s);
}

// A clip of `frames` frames showing a square of `size` at (x, y).
inline std::shared_ptr<Clip> square_clip(const char* name, int frames, double x, double y,
                                         double size = 100) {
    auto c = std::make_shared<Clip>(frames);
    c->set_name(name);
    fill_square(*c, size);
    c->set_position(x, y);
    return c;
}

struct ButtonFixture : ::testing::Test {
    Platform platform;
    Stage& stage = platform.stage();
    InputRouter& input = platform.input();
    std::shared_ptr<Clip> page = square_clip("page", 1, 0, 0, 1024);
    // Touch events that reached the page or the stage: "pointer_down@page", ...
    std::vector<std::string> reached;

    ButtonFixture() {
        stage.add_child(page);
        for (const char* type : {pointer::DOWN, pointer::UP, pointer::TAP}) {
            page->add_event_listener(
                type, [this, type](Event&) { reached.push_back(std::string(type) + "@page"); });
            stage.add_event_listener(
                type, [this, type](Event&) { reached.push_back(std::string(type) + "@stage"); });
        }
    }

    void tap(Point p) { test::quick_tap(platform, p); }
    bool page_heard_anything() const { return !reached.empty(); }
};

}  // namespace llyfr::test
