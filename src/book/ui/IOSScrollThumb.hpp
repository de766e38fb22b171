#pragma once
// The position indicator of one scrolling axis of a touch scroll area: a black bar 5 px thick
// with round ends, 2 px in from the area's edge, as long as the area's share of the item (at
// least 35 px). It shows at half opacity at every move of the item and fades by 0.04 every
// 4 ms. Pulled past either end it shrinks by 0.7 px a pixel of stretch (never under 5 px) and
// stays at that end.

#include <memory>

#include "platform/core/Connection.hpp"
#include "platform/display/Shape.hpp"

namespace llyfr {
class Platform;
}

namespace llyfr::book {

class IOSScrollThumb : public Shape {
public:
    static constexpr double THICKNESS = 5;
    static constexpr double MARGIN = 2;
    static constexpr double MIN_LENGTH = 35;
    static constexpr double SHRUNK_LENGTH = 5;
    static constexpr double SHRINK = 0.7;
    static constexpr double SHOWN_ALPHA = 0.5;
    static constexpr double FADE_STEP = 0.04;
    static constexpr double FADE_MS = 4;

    // `vertical`: which axis; the area's size (pixels) places it along the area's right or
    // bottom edge, in the area's coordinates.
    IOSScrollThumb(Platform& platform, bool vertical, double area_width, double area_height);
    ~IOSScrollThumb() override;
    const char* kind() const override { return "IOSScrollThumb"; }

    // The item on this axis is at `position` (home `zero`), `item_size` long in an area
    // `area_size` long.
    void update(double position, double zero, double item_size, double area_size);
    // Stops the fade.
    void cleanUp() { _fade.disconnect(); }

    bool vertical() const { return _vertical; }
    // Along the axis: where the bar starts and how long it is.
    double start() const { return _start; }
    double length() const { return _length; }

private:
    void draw();

    Platform& _platform;
    bool _vertical;
    double _area_width, _area_height;
    double _start = MARGIN, _length = 0;
    Connection _fade;
};

}  // namespace llyfr::book
