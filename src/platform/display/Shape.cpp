/*
 * Records drawing calls as a list of items, each a path with the fill and line that were set when
 * it began, and replays the list through Cairo to draw, measure and hit-test. Figures reach their
 * item through current(), which opens a new one after a style change and drops the cached bounds.
 * Setting a style only ends the open item, so styles must be set before the figures they apply to.
 * The pixel questions, exact_when_cut() and opaque_cover(), read the stored commands without Cairo
 * and answer false for forms they do not recognise.
 */
#include "platform/display/Shape.hpp"

#include <cmath>

#include "platform/render/CairoHandles.hpp"
#include "platform/render/RenderContext.hpp"
#include "platform/render/Renderer.hpp"

namespace llyfr {

namespace {

void build_path(cairo_t* cr, const std::vector<PathCommand>& path) {
    // Cairo adds to the path it already has, so the previous item's path has to be dropped first.
    cairo_new_path(cr);
    for (auto& c : path) {
        switch (c.kind) {
            case PathCommand::Move:
                cairo_move_to(cr, c.p[0].x, c.p[0].y);
                break;
            case PathCommand::Line:
                cairo_line_to(cr, c.p[0].x, c.p[0].y);
                break;
            case PathCommand::Cubic:
                cairo_curve_to(cr, c.p[0].x, c.p[0].y, c.p[1].x, c.p[1].y, c.p[2].x, c.p[2].y);
                break;
            case PathCommand::Close:
                cairo_close_path(cr);
                break;
        }
    }
}

void set_line(cairo_t* cr, const LineStyle& s) {
    cairo_set_line_width(cr, s.width);
    cairo_set_line_cap(cr, s.cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                           : s.cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                      : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, s.join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                            : s.join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                        : CAIRO_LINE_JOIN_MITER);
}

// A one-pixel context for geometry questions (hits, extents); one per thread.
cairo_t* scratch() {
    thread_local CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
    thread_local CairoContext cr(cairo_create(surface.get()));
    // With no transform, extents and hit points are in the shape's own units.
    cairo_identity_matrix(cr.get());
    return cr.get();
}

}  // namespace

Shape::Shape() = default;
Shape::~Shape() = default;

void Shape::clear() {
    _items.clear();
    _fill.reset();
    _line.reset();
    _open = false;
    _pen = {};
    ++_revision;
    _bounds.reset();
    mark_changed();
}

void Shape::start_item() {
    // The styles are copied, so changing them later leaves finished items as they were.
    _items.push_back(Item{{}, _fill, _line});
    _open = true;
}

// Gives the item that takes the next commands. A new item starts with a move to the pen, except
// when the pen is at the origin; then the path stays empty and line_to() or cubic_to() adds the
// move. The revision, bounds and redraw mark are handled here, so code that adds commands should
// get its item from this method.
Shape::Item& Shape::current() {
    if (!_open || _items.empty()) {
        start_item();
        if (!(_pen == Point{})) _items.back().path.push_back({PathCommand::Move, {_pen, {}, {}}});
    }
    ++_revision;
    _bounds.reset();
    mark_changed();
    return _items.back();
}

void Shape::begin_fill(Color color) {
    _fill = color;
    // Nothing is marked changed, since a style alone draws nothing; the next figure opens an item
    // with this fill.
    _open = false;
}

void Shape::end_fill() {
    if (_open && !_items.empty() && _items.back().fill) {
        auto& p = _items.back().path;
        // Cairo closes a figure by itself when filling but not when stroking, so this close is
        // what draws the outline's last side.
        if (!p.empty() && p.back().kind != PathCommand::Close) p.push_back({PathCommand::Close, {}});
    }
    _fill.reset();
    _open = false;
}

void Shape::line_style(LineStyle style) {
    _line = style;
    _open = false;
}

void Shape::no_line() {
    _line.reset();
    _open = false;
}

void Shape::move_to(double x, double y) {
    _pen = {x, y};
    // Within an open item this starts another figure with the same styles. Otherwise only the pen
    // moves, and current() writes the move when something is drawn.
    if (_open) current().path.push_back({PathCommand::Move, {{x, y}, {}, {}}});
}

void Shape::line_to(double x, double y) {
    auto& it = current();
    if (it.path.empty()) it.path.push_back({PathCommand::Move, {_pen, {}, {}}});
    it.path.push_back({PathCommand::Line, {{x, y}, {}, {}}});
    _pen = {x, y};
}

void Shape::curve_to(double cx, double cy, double x, double y) {
    // The quadratic as a cubic with control points two thirds of the way to the control point.
    Point p0 = _pen;
    // From (0,0) through (30,60) to (60,0) the cubic's control points are (20,40) and (40,40),
    // which traces exactly the same curve.
    Point c1{p0.x + 2.0 / 3.0 * (cx - p0.x), p0.y + 2.0 / 3.0 * (cy - p0.y)};
    Point c2{x + 2.0 / 3.0 * (cx - x), y + 2.0 / 3.0 * (cy - y)};
    cubic_to(c1.x, c1.y, c2.x, c2.y, x, y);
}

void Shape::cubic_to(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    auto& it = current();
    if (it.path.empty()) it.path.push_back({PathCommand::Move, {_pen, {}, {}}});
    it.path.push_back({PathCommand::Cubic, {{c1x, c1y}, {c2x, c2y}, {x, y}}});
    _pen = {x, y};
}

void Shape::close_path() {
    auto& it = current();
    it.path.push_back({PathCommand::Close, {}});
}

void Shape::draw_rect(double x, double y, double w, double h) {
    // The item stays open afterwards, so figures drawn in a row without a style change share one
    // path and are filled together.
    auto& it = current();
    it.path.push_back({PathCommand::Move, {{x, y}, {}, {}}});
    it.path.push_back({PathCommand::Line, {{x + w, y}, {}, {}}});
    it.path.push_back({PathCommand::Line, {{x + w, y + h}, {}, {}}});
    it.path.push_back({PathCommand::Line, {{x, y + h}, {}, {}}});
    it.path.push_back({PathCommand::Close, {}});
    _pen = {x, y};
}

void Shape::draw_rounded_rect(double x, double y, double w, double h, double r) {
    // Corners may not overlap: a 100 x 20 box with r = 30 gets 10. A negative radius or side ends
    // at 0 and draws a plain rectangle.
    r = std::max(0.0, std::min(r, std::min(w, h) / 2));
    if (r == 0) return draw_rect(x, y, w, h);
    constexpr double k = 0.5522847498;  // cubic approximation of a quarter circle
    auto& it = current();
    auto L = [&](double px, double py) { it.path.push_back({PathCommand::Line, {{px, py}, {}, {}}}); };
    auto C = [&](double ax, double ay, double bx, double by, double px, double py) {
        it.path.push_back({PathCommand::Cubic, {{ax, ay}, {bx, by}, {px, py}}});
    };
    it.path.push_back({PathCommand::Move, {{x + r, y}, {}, {}}});
    L(x + w - r, y);
    // With a 100 x 20 box at the origin and r = 10, this corner runs from (90,0) to (100,10) with
    // control points at about (95.52,0) and (100,4.48).
    C(x + w - r + k * r, y, x + w, y + r - k * r, x + w, y + r);
    L(x + w, y + h - r);
    C(x + w, y + h - r + k * r, x + w - r + k * r, y + h, x + w - r, y + h);
    L(x + r, y + h);
    C(x + r - k * r, y + h, x, y + h - r + k * r, x, y + h - r);
    L(x, y + r);
    C(x, y + r - k * r, x + r - k * r, y, x + r, y);
    it.path.push_back({PathCommand::Close, {}});
    _pen = {x + r, y};
}

void Shape::draw_circle(double cx, double cy, double r) { draw_ellipse(cx - r, cy - r, 2 * r, 2 * r); }

void Shape::draw_ellipse(double x, double y, double w, double h) {
    constexpr double k = 0.5522847498;
    double rx = w / 2, ry = h / 2, cx = x + rx, cy = y + ry;
    auto& it = current();
    // Starts at the rightmost point and returns to it in four quarter curves; the pen is left
    // there.
    it.path.push_back({PathCommand::Move, {{cx + rx, cy}, {}, {}}});
    it.path.push_back({PathCommand::Cubic, {{cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry}}});
    it.path.push_back({PathCommand::Cubic, {{cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy}}});
    it.path.push_back({PathCommand::Cubic, {{cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry}}});
    it.path.push_back({PathCommand::Cubic, {{cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy}}});
    it.path.push_back({PathCommand::Close, {}});
    _pen = {cx + rx, cy};
}

bool Shape::has_drawing() const {
    for (auto& it : _items)
        if (!it.path.empty() && (it.fill || it.line)) return true;
    return false;
}

Rect Shape::content_bounds() const {
    // Kept until current() or clear() resets it, so repeated hit tests do not measure the paths
    // again.
    if (_bounds) return *_bounds;
    cairo_t* cr = scratch();
    Rect r;
    for (auto& it : _items) {
        if (it.path.empty()) continue;
        build_path(cr, it.path);
        double x1, y1, x2, y2;
        if (it.fill) {
            cairo_path_extents(cr, &x1, &y1, &x2, &y2);
            r = r.united({x1, y1, x2 - x1, y2 - y1});
        }
        if (it.line) {
            set_line(cr, *it.line);
            // Measured apart from the fill because a line reaches outside its path: one 10 wide
            // sticks out 5 on each side of a straight edge.
            cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
            r = r.united({x1, y1, x2 - x1, y2 - y1});
        }
    }
    _bounds = r;
    return r;
}

bool Shape::hit_content(Point local) const {
    // The cheap box test comes first, so paths are built only for points that could hit.
    if (!content_bounds().contains(local)) return false;
    cairo_t* cr = scratch();
    for (auto& it : _items) {
        if (it.path.empty()) continue;
        build_path(cr, it.path);
        if (it.fill && cairo_in_fill(cr, local.x, local.y)) return true;
        if (it.line) {
            set_line(cr, *it.line);
            if (cairo_in_stroke(cr, local.x, local.y)) return true;
        }
    }
    return false;
}

// Walks every figure in target pixels, keeping its start and the last point reached, and tests
// each edge between them. A single unsuitable edge, any curve or any line style makes the answer
// false.
bool Shape::exact_when_cut(const Matrix& to_device, int target_w, int target_h) const {
    if (!Renderer::upright(to_device)) return false;
    const double w = target_w, h = target_h;
    // An edge that matters: inside the target, it runs along an axis on whole pixels.
    auto edge_ok = [&](Point a, Point b) {
        // Both ends lie beyond the same side, so the edge never enters the target and may slant:
        // on a target 800 wide, (810,3) to (900,40) passes.
        if ((a.x <= 0 && b.x <= 0) || (a.y <= 0 && b.y <= 0) || (a.x >= w && b.x >= w) ||
            (a.y >= h && b.y >= h))
            return true;
        // The small tolerance absorbs rounding left by the matrix.
        if (std::abs(a.x - b.x) < 1e-9) return Renderer::whole(a.x);
        if (std::abs(a.y - b.y) < 1e-9) return Renderer::whole(a.y);
        return false;
    };
    for (auto& it : _items) {
        if (it.path.empty()) continue;
        if (it.line) return false;
        // Every edge, the closing ones too (a fill closes each figure).
        std::optional<Point> start, last;
        auto close = [&] { return !start || edge_ok(*last, *start); };
        for (auto& c : it.path) {
            if (c.kind == PathCommand::Cubic) return false;
            if (c.kind == PathCommand::Close) {
                if (!close()) return false;
                // After a close, Cairo goes on from the figure's start, so the next edge is
                // measured from there.
                last = start;
                continue;
            }
            Point p = to_device.apply(c.p[0]);
            if (c.kind == PathCommand::Move) {
                if (!close()) return false;
                start = p;
            } else if (!last || !edge_ok(*last, p)) {
                return false;
            }
            last = p;
        }
        // A last figure left open is still closed by the fill, so that unseen edge counts too.
        if (!close()) return false;
    }
    return true;
}

// One covering item is enough: whatever later items draw over it, nothing beneath shows through.
bool Shape::opaque_cover(const Matrix& to_device, const PixelRect& rect, OpaqueCover& cover) const {
    if (!Renderer::upright(to_device)) return false;
    for (auto& it : _items) {
        // One figure of four corners, as draw_rect makes it, filled with an opaque colour.
        const auto& p = it.path;
        // Four commands are the bare corners; draw_rect() adds a close, making five, and a drawn
        // line back to the start can make six. The negated comparison also turns away a NaN alpha.
        if (!it.fill || !(it.fill->a >= 1) || p.size() < 4 || p.size() > 6) continue;
        if (p[0].kind != PathCommand::Move) continue;
        bool lines = true;
        for (size_t i = 1; i < 4; ++i) lines = lines && p[i].kind == PathCommand::Line;
        if (!lines) continue;
        // What may follow: a line back to the start, a close, or both.
        size_t i = 4;
        if (i < p.size() && p[i].kind == PathCommand::Line && p[i].p[0] == p[0].p[0]) ++i;
        if (i < p.size() && p[i].kind == PathCommand::Close) ++i;
        if (i != p.size()) continue;
        Point c[4];
        for (size_t k = 0; k < 4; ++k) c[k] = to_device.apply(p[k].p[0]);
        // The sides run along the axes, one way or the other round.
        bool along = (c[0].y == c[1].y && c[1].x == c[2].x && c[2].y == c[3].y && c[3].x == c[0].x) ||
                     (c[0].x == c[1].x && c[1].y == c[2].y && c[2].x == c[3].x && c[3].y == c[0].y);
        if (!along) continue;
        // Corners 0 and 2 are opposite each other, so min and max give the sides even when the
        // matrix mirrors the shape.
        double l = std::min(c[0].x, c[2].x), r = std::max(c[0].x, c[2].x);
        double t = std::min(c[0].y, c[2].y), b = std::max(c[0].y, c[2].y);
        // Only the pixels the fill covers whole.
        if (std::ceil(l) <= rect.x && rect.right() <= std::floor(r) && std::ceil(t) <= rect.y &&
            rect.bottom() <= std::floor(b)) {
            cover = {};
            return true;
        }
    }
    return false;
}

void Shape::draw_content(RenderContext& ctx) const {
    cairo_t* cr = ctx.cairo();
    for (auto& it : _items) {
        if (it.path.empty()) continue;
        build_path(cr, it.path);
        if (it.fill) {
            cairo_set_source_rgba(cr, it.fill->r, it.fill->g, it.fill->b, it.fill->a);
            // cairo_fill() uses up the path, so it is preserved when a line follows. The line goes
            // on second and lies over the fill's edge.
            if (it.line)
                cairo_fill_preserve(cr);
            else
                cairo_fill(cr);
        }
        if (it.line) {
            set_line(cr, *it.line);
            cairo_set_source_rgba(cr, it.line->color.r, it.line->color.g, it.line->color.b, it.line->color.a);
            cairo_stroke(cr);
        }
    }
    // An item with neither fill nor line leaves its path in the context; this keeps it out of
    // whatever is drawn next.
    cairo_new_path(cr);
}

}  // namespace llyfr
