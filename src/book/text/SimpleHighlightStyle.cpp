/*
 * Adds each mark as a filled rectangle to one shape per layer, which is found again by its name,
 * so the style itself remembers no layers.
 */
#include "book/text/SimpleHighlightStyle.hpp"

#include <memory>

#include "platform/display/Container.hpp"
#include "platform/display/Shape.hpp"

namespace llyfr::book {

Shape* SimpleHighlightStyle::marks_of(Container& target, bool make) {
    if (auto* s = dynamic_cast<Shape*>(target.child_by_name(MARKS_NAME))) return s;
    if (!make) return nullptr;
    auto shape = std::make_shared<Shape>();
    shape->set_name(MARKS_NAME);
    return static_cast<Shape*>(target.add_child(shape));
}

void SimpleHighlightStyle::create(Container* target, const std::optional<Rect>& rect) {
    if (!target || !rect || rect->empty()) return;
    Shape* marks = marks_of(*target, true);
    marks->set_alpha(_alpha);
    marks->begin_fill(Color::rgb(_color & 0xFFFFFF));
    marks->draw_rect(rect->x, rect->y, rect->width, rect->height);
    marks->end_fill();
}

void SimpleHighlightStyle::clear(Container* target) {
    if (!target) return;
    // Only the drawing goes: the shape stays for the next mark, and a layer without one gets none
    // here.
    if (Shape* marks = marks_of(*target, false)) marks->clear();
}

}  // namespace llyfr::book
