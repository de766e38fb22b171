#pragma once
// Marks that read as one mark per line of a word rather than a row of character boxes: the
// boxes given on one line are joined into one span, drawn as a rectangle with rounded corners
// or as a bar under it. All marks of a layer are one shape whose opacity is the style's
// alpha, so spans never darken where they meet.

#include <cstdint>
#include <map>
#include <vector>

#include "book/text/IHighlightStyle.hpp"

namespace llyfr {
class Shape;
}

namespace llyfr::book {

class WordHighlightStyle : public IHighlightStyle {
public:
    enum class Look { Box, Underline };
    // Name of the shape the marks are drawn in, a child of the layer.
    static constexpr const char* MARKS_NAME = "highlight_marks";
    // Pixels.
    static constexpr double UNDERLINE_HEIGHT = 5;

    // `color`: 0xRRGGBB; `alpha`: 0 to 1; `radius`: corner radius of a box, pixels.
    WordHighlightStyle(uint32_t color, double alpha, Look look, double radius)
        : _color(color), _alpha(alpha), _look(look), _radius(radius) {}

    // Joins `rect` to the span of its line (a box whose middle lies within the span's height,
    // or the other way round), or starts a new span, and draws the layer's spans again.
    void create(Container* target, const std::optional<Rect>& rect) override;
    void clear(Container* target) override;

    // The spans drawn on `target`, in the order their lines were first marked.
    std::vector<Rect> spans(const Container* target) const;

private:
    void draw(Container& target);

    uint32_t _color;
    double _alpha;
    Look _look;
    double _radius;
    std::map<const Container*, std::vector<Rect>> _spans;
};

}  // namespace llyfr::book
