/*
 * Keeps a list of line spans for each layer and redraws the whole list whenever a box is added.
 * create either widens the span on the box's line or starts a new one, then draw rebuilds the
 * shape from the list. clear has to drop both the list and the drawing, or old spans would return
 * with the next mark.
 */
#include "book/text/WordHighlightStyle.hpp"

#include <algorithm>
#include <memory>

#include "platform/display/Container.hpp"
#include "platform/display/Shape.hpp"

namespace llyfr::book {

namespace {

// Boxes at y 10 to 30 and 18 to 48 share a line, since the first's middle, 20, lies within the
// second; one at 40 to 60 is apart from the first.
bool same_line(const Rect& a, const Rect& b) {
    const double am = a.y + a.height / 2, bm = b.y + b.height / 2;
    return (am >= b.y && am <= b.bottom()) || (bm >= a.y && bm <= a.bottom());
}

Rect join(const Rect& a, const Rect& b) {
    const double l = std::min(a.x, b.x), t = std::min(a.y, b.y);
    return {l, t, std::max(a.right(), b.right()) - l, std::max(a.bottom(), b.bottom()) - t};
}

}  // namespace

void WordHighlightStyle::create(Container* target, const std::optional<Rect>& rect) {
    if (!target || !rect || rect->empty()) return;
    auto& spans = _spans[target];
    auto line = std::find_if(spans.begin(), spans.end(), [&](const Rect& s) { return same_line(s, *rect); });
    if (line != spans.end())
        *line = join(*line, *rect);
    else
        spans.push_back(*rect);
    draw(*target);
}

void WordHighlightStyle::draw(Container& target) {
    auto* marks = dynamic_cast<Shape*>(target.child_by_name(MARKS_NAME));
    if (!marks) {
        auto shape = std::make_shared<Shape>();
        shape->set_name(MARKS_NAME);
        marks = static_cast<Shape*>(target.add_child(shape));
    }
    // A widened span replaces its narrower self, so the old drawing goes before all spans are
    // filled again.
    marks->clear();
    marks->set_alpha(_alpha);
    marks->begin_fill(Color::rgb(_color & 0xFFFFFF));
    for (const Rect& s : _spans[&target]) {
        if (_look == Look::Underline)
            marks->draw_rect(s.x, s.bottom(), s.width, UNDERLINE_HEIGHT);
        else if (_radius > 0)
            marks->draw_rounded_rect(s.x, s.y, s.width, s.height,
                                     std::min(_radius, std::min(s.width, s.height) / 2));
        else
            marks->draw_rect(s.x, s.y, s.width, s.height);
    }
    marks->end_fill();
}

void WordHighlightStyle::clear(Container* target) {
    if (!target) return;
    _spans.erase(target);
    if (auto* marks = dynamic_cast<Shape*>(target->child_by_name(MARKS_NAME))) marks->clear();
}

std::vector<Rect> WordHighlightStyle::spans(const Container* target) const {
    // A lookup with find adds no entry for a layer that was never marked.
    auto it = _spans.find(target);
    return it == _spans.end() ? std::vector<Rect>{} : it->second;
}

}  // namespace llyfr::book
