#pragma once
// Small value types for the 2D design space: points, rectangles, affine matrices, colours.
// All lengths are design-space pixels (the book is drawn for 1024 x 768); angles in degrees
// where they are properties of display objects, radians only inside the maths here.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace llyfr {

struct Point {
    double x = 0;
    double y = 0;
    constexpr bool operator==(const Point&) const = default;
    constexpr Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    constexpr Point operator-(Point o) const { return {x - o.x, y - o.y}; }
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    constexpr bool operator==(const Rect&) const = default;
    constexpr double left() const { return x; }
    constexpr double top() const { return y; }
    constexpr double right() const { return x + width; }
    constexpr double bottom() const { return y + height; }
    constexpr bool empty() const { return !(width > 0) || !(height > 0); }
    constexpr bool contains(Point p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    // Smallest rectangle holding both; an empty side is ignored.
    Rect united(const Rect& o) const {
        if (o.empty()) return *this;
        if (empty()) return o;
        double l = std::min(x, o.x), t = std::min(y, o.y);
        double r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
        return {l, t, r - l, b - t};
    }
    Rect intersected(const Rect& o) const {
        double l = std::max(x, o.x), t = std::max(y, o.y);
        double r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        if (r <= l || b <= t) return {};
        return {l, t, r - l, b - t};
    }
};

// Affine transform [a c tx; b d ty; 0 0 1], applied to column vectors (x' = a x + c y + tx).
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr bool operator==(const Matrix&) const = default;

    static constexpr Matrix identity() { return {}; }
    static constexpr Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static constexpr Matrix scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Matrix rotation_degrees(double deg) {
        double r = deg * M_PI / 180.0;
        double cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }
    // Translation, rotation and scale in the order display objects use: scale first, then
    // rotate, then move to (x, y).
    static Matrix compose(double x, double y, double sx, double sy, double rotation_deg) {
        double r = rotation_deg * M_PI / 180.0;
        double cs = std::cos(r), sn = std::sin(r);
        if (rotation_deg == 0) {
            cs = 1;
            sn = 0;
        }
        return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
    }

    // this * o: o is applied first, then this.
    constexpr Matrix operator*(const Matrix& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    constexpr Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    constexpr double determinant() const { return a * d - b * c; }
    // Nothing when the matrix collapses the plane (a scale of 0).
    std::optional<Matrix> inverted() const {
        double det = determinant();
        if (det == 0 || !std::isfinite(det)) return std::nullopt;
        double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return Matrix{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // Bounding box of a transformed rectangle.
    Rect apply(const Rect& r) const {
        if (r.empty()) return {};
        Point p[4] = {apply(Point{r.x, r.y}), apply(Point{r.right(), r.y}), apply(Point{r.x, r.bottom()}),
                      apply(Point{r.right(), r.bottom()})};
        double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
        for (auto& q : p) {
            l = std::min(l, q.x);
            t = std::min(t, q.y);
            rr = std::max(rr, q.x);
            bb = std::max(bb, q.y);
        }
        return {l, t, rr - l, bb - t};
    }
};

// Straight (not premultiplied) colour, each channel 0..1.
struct Color {
    double r = 0, g = 0, b = 0, a = 1;
    constexpr bool operator==(const Color&) const = default;
    // 0xRRGGBB as the book's data writes colours.
    static constexpr Color rgb(uint32_t rgb, double alpha = 1.0) {
        return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
    }
    constexpr uint32_t to_rgb() const {
        auto ch = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
        return (ch(r) << 16) | (ch(g) << 8) | ch(b);
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color transparent() { return {0, 0, 0, 0}; }
};

// Time in seconds. Time in llyfr flows from one clock (see time/Clock.hpp).
using Seconds = double;

}  // namespace llyfr
