#pragma once
// Marks as filled rectangles of one colour and opacity. The marks of one layer are drawn as one
// shape whose opacity is the style's alpha, so the boxes of neighbouring characters, which
// may overlap where glyph ink reaches past a cell, never show darker seams.

#include <cstdint>

#include "book/text/IHighlightStyle.hpp"

namespace llyfr {
class Shape;
}

namespace llyfr::book {

class SimpleHighlightStyle : public IHighlightStyle {
public:
    // Name of the shape the marks are drawn in, a child of the layer.
    static constexpr const char* MARKS_NAME = "highlight_marks";

    // `color`: 0xRRGGBB; `alpha`: 0 (invisible) to 1.
    explicit SimpleHighlightStyle(uint32_t color = 0xED5813, double alpha = 0.8)
        : _color(color), _alpha(alpha) {}

    void create(Container* target, const std::optional<Rect>& rect) override;
    void clear(Container* target) override;

    uint32_t _color;
    double _alpha;

private:
    Shape* marks_of(Container& target, bool make);
};

}  // namespace llyfr::book
