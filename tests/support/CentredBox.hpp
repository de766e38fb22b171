#pragma once
// Boxes for scenes built in code (walls, ledges, balls, bowls); tests and benchmarks share
// them.

#include <memory>
#include <string>

#include "platform/display/Clip.hpp"
#include "platform/display/Shape.hpp"

namespace llyfr::test {

// A clip holding one filled w x h rectangle centred on its origin.
inline std::shared_ptr<Clip> centred_box(const std::string& name, double x, double y, double w, double h,
                                         int frames = 1) {
    auto c = std::make_shared<Clip>(frames);
    c->set_name(name);
    auto s = std::make_shared<Shape>();
    s->begin_fill(Color::rgb(0x806040));
    s->draw_rect(-w / 2, -h / 2, w, h);
    s->end_fill();
    c->add_child(s);
    c->set_position(x, y);
    return c;
}

// A room the size of the display in `layer`: a floor (its top at y 680), two walls and a
// ceiling, all just outside the screen but the floor.
inline void add_display_room(Container& layer) {
    layer.add_child(centred_box("floor", 512, 700, 1024, 40));
    layer.add_child(centred_box("wall_left", -10, 384, 20, 768));
    layer.add_child(centred_box("wall_right", 1034, 384, 20, 768));
    layer.add_child(centred_box("ceiling", 512, -10, 1024, 20));
}

}  // namespace llyfr::test
