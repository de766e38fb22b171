#pragma once
// Vector drawing made in code: filled paths, lines with width, caps and joins, rectangles,
// circles. Drawing calls accumulate like a pen: set a fill and/or a line style, then move and
// draw. A shape takes the pointer over its filled geometry and its lines, at any alpha.

#include <optional>
#include <vector>

#include "platform/display/DisplayObject.hpp"

namespace llyfr {

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

struct LineStyle {
    double width = 1;
    Color color = Color::black();
    LineCap cap = LineCap::Round;
    LineJoin join = LineJoin::Round;
    bool operator==(const LineStyle&) const = default;
};

struct PathCommand {
    enum Kind { Move, Line, Cubic, Close } kind;
    Point p[3];
};

class Shape : public DisplayObject {
public:
    Shape();
    ~Shape() override;
    const char* kind() const override { return "Shape"; }

    // [SECTION] pen
    void clear();
    void begin_fill(Color color);
    void end_fill();
    void line_style(LineStyle style);
    void line_style(double width, Color color, LineCap cap = LineCap::Round,
                    LineJoin join = LineJoin::Round) {
        line_style(LineStyle{width, color, cap, join});
    }
    void no_line();
    void move_to(double x, double y);
    void line_to(double x, double y);
    // Quadratic curve through a control point.
    void curve_to(double cx, double cy, double x, double y);
    void cubic_to(double c1x, double c1y, double c2x, double c2y, double x, double y);
    void close_path();
    void draw_rect(double x, double y, double w, double h);
    void draw_rounded_rect(double x, double y, double w, double h, double radius);
    void draw_circle(double cx, double cy, double r);
    void draw_ellipse(double x, double y, double w, double h);

    // [SECTION] what was drawn
    struct Item {
        std::vector<PathCommand> path;
        std::optional<Color> fill;
        std::optional<LineStyle> line;
    };
    const std::vector<Item>& items() const { return _items; }
    bool has_drawing() const;
    // Bumped at every change; renderers use it to refresh caches.
    uint64_t revision() const { return _revision; }

    Rect content_bounds() const override;
    bool hit_content(Point local) const override;
    void draw_content(RenderContext& ctx) const override;
    // Only fills whose edges inside the target run along the axes on whole pixels (Cairo fills
    // them as boxes); edges beyond the target's sides cover no pixel of it partly.
    bool exact_when_cut(const Matrix& to_device, int target_w, int target_h) const override;
    // An opaque fill of one upright rectangle hides the whole pixels inside it (drawn as usual:
    // Cairo writes an opaque colour without reading what is under it).
    bool opaque_cover(const Matrix& to_device, const PixelRect& rect, OpaqueCover& cover) const override;

private:
    Item& current();
    void start_item();
    std::vector<Item> _items;
    std::optional<Color> _fill;
    std::optional<LineStyle> _line;
    Point _pen;
    bool _open = false;  // the last item still takes commands
    uint64_t _revision = 0;
    mutable std::optional<Rect> _bounds;
};

}  // namespace llyfr
