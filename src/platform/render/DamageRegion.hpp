#pragma once
// The part of a frame that must be painted again: a few whole-pixel rectangles inside the
// frame. Rectangles that overlap or lie close merge when their union is not much larger than
// the two together, and never more than MAX_RECTS are kept (the cheapest pair merges), so the
// painting and the presentation stay a handful of calls however many objects changed. When
// the damage covers more than half the frame, the whole frame is painted instead.

#include <vector>

#include "platform/core/Geometry.hpp"

namespace llyfr {

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
    bool empty() const { return width <= 0 || height <= 0; }
    long long area() const { return empty() ? 0 : static_cast<long long>(width) * height; }
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    PixelRect united(const PixelRect& o) const;
    PixelRect intersected(const PixelRect& o) const;
    bool intersects(const PixelRect& o) const { return !intersected(o).empty(); }
    // The whole pixels that `r` touches, `margin` more on every side.
    static PixelRect covering(const Rect& r, int margin = 0);
};

class DamageRegion {
public:
    static constexpr size_t MAX_RECTS = 16;

    explicit DamageRegion(int frame_width = 0, int frame_height = 0);
    // Forgets the damage; a new frame size may be given.
    void reset(int frame_width, int frame_height);

    // Adds a rectangle (clipped to the frame; nothing when it falls outside).
    void add(const PixelRect& r);
    // The whole frame is damaged.
    void add_all();

    bool empty() const { return !_full && _rects.empty(); }
    // The whole frame is to be painted: asked for, or more than half of it is damaged.
    bool full() const;
    // The rectangles to paint: the whole frame when full(). They may overlap.
    std::vector<PixelRect> rects() const;
    long long area() const;

private:
    void merge_into(size_t i);
    PixelRect _frame;
    std::vector<PixelRect> _rects;
    bool _full = false;
};

}  // namespace llyfr
