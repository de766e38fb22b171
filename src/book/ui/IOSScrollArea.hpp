#pragma once
// A window through which a larger object, its item (a sibling in the same container), is
// dragged by a finger, coasts on after the release and springs back when pulled past an end.
// The item is clipped to the window. The owner asks `valid_click` whether the last press was a
// tap (it moved at most 2 px) before it acts on a tap of one of its entries. One axis or both.
//
// The area's artwork (the library symbol IOSScrollArea) has a placeholder shape as its first
// child: it fixes the area's size and is hidden.
//
// Speeds are the book's per-frame figures measured on the clock: the release speed is half the
// item's movement over the last 2/30 s (the mean of its last two moves at 30 ticks a second),
// and a release slower than 3 px per 1/30 s does not coast; the release point counts as one
// more move. The coast runs on its own 8.3 ms timer, one per axis. So a gesture gives the same
// result at any tick rate. An axis whose item is not larger than the area never moves (it
// would read as pulled past its end). The position indicators (IOSScrollThumb) show on the
// scrolling axes.

#include <array>
#include <memory>
#include <string>

#include "book/ui/IOSScrollThumb.hpp"
#include "platform/core/Connection.hpp"
#include "platform/core/Result.hpp"
#include "platform/display/Clip.hpp"
#include "platform/display/Shape.hpp"
#include "platform/input/MotionTrail.hpp"

namespace llyfr {
class Platform;
}

namespace llyfr::book {

class IOSScrollArea : public Clip {
public:
    static constexpr int VERTICAL = 1;
    static constexpr int HORIZONTAL = 2;
    static constexpr int START = 1;
    static constexpr int END = 2;
    static constexpr double END_PAD = 0;
    // Per coasting step: speed lost; the pull while past an end (and the divisor of fast
    // outward speeds there, above MOMENTUM_CHUNK).
    static constexpr double MOMENTUM_DEFAULT = 0.276;
    static constexpr double MOMENTUM_HASTE = 1.84;
    static constexpr double MOMENTUM_CHUNK = 20;
    static constexpr double STEP_MS = 8.3;
    static constexpr double DRAG_PIXELS = 2;
    // Pixels per 1/30 s.
    static constexpr double DEAD_ZONE = 3;
    static constexpr double RESISTANCE = 0.5;
    static constexpr Seconds FRAME = 1.0 / 30;
    static constexpr const char* TYPE_ERROR = "Type must be 1, 2, or 1 | 2 (eg. 3)";

    // `timeline`: the library symbol's (its first child is the placeholder); null: an area of
    // no size.
    IOSScrollArea(Platform& platform, std::shared_ptr<const Timeline> timeline);
    ~IOSScrollArea() override;
    const char* kind() const override { return "IOSScrollArea"; }

    // 1, 2 or 3; anything else fails with TYPE_ERROR (logged) and keeps the type. Before the item.
    Result<Done> set_type(int type);
    int type() const { return _type; }
    // The item by the name of a sibling, or the object itself (a child of the area's parent).
    // Records its home, clips it to the area. A name or object that is no sibling fails with
    // the name followed by " is not a valid DisplayObject" (logged).
    Result<Done> set_item(const std::string& sibling_name);
    Result<Done> set_item(const std::shared_ptr<DisplayObject>& item);
    const std::shared_ptr<DisplayObject>& item() const { return _item; }
    Point zero() const { return _zero; }
    double w() const { return _w; }
    double h() const { return _h; }

    // Scale 1 and a press listener on the stage; a second enable adds nothing.
    void enable();
    // Every listener, tick and timer off; the item stays where it is; valid_click true.
    void disable();
    bool enabled() const { return _press.connected(); }
    bool valid_click() const { return _valid_click; }
    bool dragging() const { return _drag.live_count() > 0; }
    bool coasting(int axis) const { return _axes[axis].coast.connected(); }
    // Does this axis scroll (in the type, and the item larger than the area)?
    bool scrolls(int axis) const;
    IOSScrollThumb* thumb(int axis) const { return _axes[axis].thumb.get(); }

    // The geometry of an axis (0: x, 1: y) at the item's present place.
    int stress(int axis) const;
    int at(int axis) const;
    double end_position(int axis) const;
    // Starts the coast of one axis from the item's present place: speed in px per step, `sign`
    // the release speed's (-1, 0, 1). What a release does; tests start worked coasts with it.
    void start_coast(int axis, double speed, int sign);
    // One step of an axis's coast (its 8.3 ms timer runs it); ends the coast when it is over.
    void coast_step(int axis);
    // Steps the present (or last) coast of the axis has taken.
    int coast_steps(int axis) const { return _axes[axis].steps; }

private:
    struct Axis {
        double v = 0;
        int sign = 0;
        int steps = 0;
        double press = 0;   // pointer, in the parent's coordinates
        double origin = 0;  // drag origin
        MotionTrail trail;
        Connection coast;
        std::shared_ptr<IOSScrollThumb> thumb;
    };
    double pos(int axis) const;
    void set_pos(int axis, double v);
    double item_size(int axis) const;
    double area_size(int axis) const { return axis == 0 ? _w : _h; }
    double zero_of(int axis) const { return axis == 0 ? _zero.x : _zero.y; }
    double area_pos(int axis) const { return axis == 0 ? x() : y(); }
    Point pointer_in_parent() const;
    void press();
    void frame(Point pointer);
    void release(Point pointer);
    void stop_coasts();
    void make_thumbs();
    void moved(int axis);

    Platform& _platform;
    int _type = VERTICAL;
    double _w = 0, _h = 0;
    std::shared_ptr<DisplayObject> _item;
    Point _zero;
    std::shared_ptr<Shape> _clip;
    bool _valid_click = false;
    bool _pressed = false;
    std::array<Axis, 2> _axes;
    Connection _press;
    ConnectionSet _drag;
};

}  // namespace llyfr::book
