/*
 * Drags a sibling object under the finger and, after the release, lets it coast or spring back. A
 * press that lands inside the area records where pointer and item stand; each tick then runs
 * frame, which moves the item and notes its place in a trail; release reads the speed from that
 * trail and starts a coast timer per scrolling axis. The state of each axis sits in _axes, index 0
 * for x and 1 for y. Item moves go through set_pos, so the thumb follows them.
 */
#include "book/ui/IOSScrollArea.hpp"

#include <cmath>

#include "platform/Platform.hpp"
#include "platform/input/PointerEvent.hpp"
#include "platform/log/Log.hpp"

namespace llyfr::book {

namespace {
int sign_of(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }
// Axis 0 is x (HORIZONTAL), axis 1 is y (VERTICAL).
constexpr int FLAG[2] = {IOSScrollArea::HORIZONTAL, IOSScrollArea::VERTICAL};
}  // namespace

IOSScrollArea::IOSScrollArea(Platform& platform, std::shared_ptr<const Timeline> timeline)
    : Clip(std::move(timeline)), _platform(platform) {
    if (auto* placeholder = child_at(0)) {
        Rect r = placeholder->bounds();
        _w = r.width;
        _h = r.height;
        placeholder->set_visible(false);
    } else {
        log_line("IOSScrollArea: the symbol has no placeholder as its first child; the area has no size");
    }
}

IOSScrollArea::~IOSScrollArea() {
    _press.disconnect();
    _drag.disconnect_all();
    stop_coasts();
}

// [SECTION] set-up

Result<Done> IOSScrollArea::set_type(int type) {
    if (type < 1 || type > 3) {
        log_line(std::string("IOSScrollArea: ") + TYPE_ERROR + " (got " + std::to_string(type) + ")");
        return Result<Done>::failure(TYPE_ERROR);
    }
    _type = type;
    if (_item) make_thumbs();
    return Done{};
}

Result<Done> IOSScrollArea::set_item(const std::string& sibling_name) {
    DisplayObject* found = parent() ? parent()->child_by_name(sibling_name) : nullptr;
    if (!found || found == this) {
        std::string message = sibling_name + " is not a valid DisplayObject";
        log_line("IOSScrollArea: " + message);
        return Result<Done>::failure(message);
    }
    return set_item(parent()->shared_child(found));
}

Result<Done> IOSScrollArea::set_item(const std::shared_ptr<DisplayObject>& item) {
    // Checked before anything changes, so a refused item leaves the previous one and its clip in
    // place.
    if (!item || item.get() == this || !item->parent() || item->parent() != parent()) {
        std::string message = (item ? item->name() : std::string()) + " is not a valid DisplayObject";
        log_line("IOSScrollArea: " + message + " (the item must be a sibling of the area)");
        return Result<Done>::failure(message);
    }
    if (_item && _item->mask() == _clip) _item->set_mask(nullptr);
    if (_clip) _clip->remove_from_parent();
    _item = item;
    // The item's place at this moment becomes its home, the start of the scroll range; setting an
    // item that has already been scrolled moves the home with it.
    _zero = {item->x(), item->y()};
    _clip = std::make_shared<Shape>();
    _clip->set_name("scroll_clip");
    _clip->begin_fill(Color::black());
    _clip->draw_rect(0, 0, _w, _h);
    _clip->end_fill();
    // The clip is a sibling of the item, not its child, so it stays put while the item slides.
    _clip->set_position(x(), y());
    Container* holder = item->parent();
    holder->add_child_at(_clip, static_cast<size_t>(holder->child_index(item.get()) + 1));
    item->set_mask(_clip);
    make_thumbs();
    return Done{};
}

void IOSScrollArea::make_thumbs() {
    for (int a = 0; a < 2; ++a) {
        auto& axis = _axes[a];
        if (axis.thumb) {
            axis.thumb->cleanUp();
            axis.thumb->remove_from_parent();
            axis.thumb.reset();
        }
        // Thumbs are decided here only, so set_item and set_type both come through this method.
        if (!scrolls(a)) continue;
        axis.thumb = std::make_shared<IOSScrollThumb>(_platform, a == 1, _w, _h);
        add_child(axis.thumb);
    }
}

bool IOSScrollArea::scrolls(int axis) const {
    return _item && (_type & FLAG[axis]) && item_size(axis) > area_size(axis);
}

void IOSScrollArea::enable() {
    set_scale(1);
    if (_press.connected()) return;
    _press = _platform.stage().add_event_listener(pointer::DOWN, [this](Event&) { press(); });
}

void IOSScrollArea::disable() {
    _press.disconnect();
    _drag.disconnect_all();
    _pressed = false;
    stop_coasts();
    for (auto& axis : _axes)
        if (axis.thumb) axis.thumb->cleanUp();
    _valid_click = true;
}

// [SECTION] geometry

double IOSScrollArea::pos(int axis) const { return axis == 0 ? _item->x() : _item->y(); }

void IOSScrollArea::set_pos(int axis, double v) {
    if (axis == 0)
        _item->set_x(v);
    else
        _item->set_y(v);
    moved(axis);
}

void IOSScrollArea::moved(int axis) {
    if (auto& t = _axes[axis].thumb) t->update(pos(axis), zero_of(axis), item_size(axis), area_size(axis));
}

double IOSScrollArea::item_size(int axis) const {
    if (!_item) return 0;
    return axis == 0 ? _item->width() : _item->height();
}

// For an item of 500 in an area of 200 with its home at 0 this is 0 - (500 - 200) = -300, where
// the item's far edge meets the area's.
double IOSScrollArea::end_position(int axis) const {
    return zero_of(axis) - (item_size(axis) - area_size(axis)) - END_PAD;
}

int IOSScrollArea::stress(int axis) const {
    const double p = pos(axis), z = zero_of(axis);
    if (p > z) return START;
    if (p < z - item_size(axis) + area_size(axis)) return END;
    return 0;
}

int IOSScrollArea::at(int axis) const {
    return pos(axis) > zero_of(axis) - (item_size(axis) - area_size(axis)) / 2 ? START : END;
}

// The item's x and y are in the parent's coordinates, so the pointer is converted to them as well
// and a scaled parent does not skew the drag.
Point IOSScrollArea::pointer_in_parent() const {
    Point p = _platform.input().pointer_position();
    if (auto* holder = parent())
        if (auto local = holder->global_to_local(p)) return *local;
    return p;
}

// [SECTION] the drag

void IOSScrollArea::press() {
    _valid_click = true;
    // This happens for a press anywhere on the stage, as the listener is there and the area's
    // bounds are tested only further down.
    stop_coasts();
    if (!_item) return;
    for (int a = 0; a < 2; ++a)
        if (scrolls(a) && stress(a) == START) set_pos(a, zero_of(a));
    _drag.disconnect_all();
    _pressed = false;
    for (auto& axis : _axes) {
        axis.sign = 0;
        axis.trail.clear();
    }
    const Point screen = _platform.input().pointer_position();
    const Rect box = bounds(&_platform.stage());
    if (!stage() || !box.contains(screen)) return;
    _pressed = true;
    const Point p = pointer_in_parent();
    const Seconds now = _platform.scheduler().now();
    for (int a = 0; a < 2; ++a) {
        auto& axis = _axes[a];
        axis.press = a == 0 ? p.x : p.y;
        axis.origin = pos(a) - area_pos(a) + zero_of(a);
        axis.trail.add(now, pos(a));
    }
    // Sampling on ticks and not on pointer moves adds trail points while the finger rests, so a
    // pause before the release brings the speed down to 0.
    _drag += _platform.scheduler().on_tick([this] { frame(pointer_in_parent()); });
    _drag += _platform.input().on_pointer_up([this](const PointerEvent&) { release(pointer_in_parent()); });
    // A drag's release is the drag's: what lies under the finger does not take it.
    _drag += _platform.input().claim_drag([this](Point) { return !_valid_click; });
}

void IOSScrollArea::frame(Point pointer) {
    const Seconds now = _platform.scheduler().now();
    for (int a = 0; a < 2; ++a) {
        if (!scrolls(a)) continue;
        auto& axis = _axes[a];
        double offset = (a == 0 ? pointer.x : pointer.y) - axis.press;
        // Once false it stays false for the rest of the gesture, even if the finger returns to
        // where it started.
        if (std::abs(offset) > DRAG_PIXELS) _valid_click = false;
        // Past an end the item lags behind the finger: half of the stretch is taken off.
        if (int st = stress(a); st != 0)
            offset -= (pos(a) - (at(a) == START ? zero_of(a) : end_position(a))) * RESISTANCE;
        // The stretch taken off is the one the previous frame left. With home and origin at 0 and
        // the finger held at an offset of 90, the item goes to 90, 45, 67.5 and on towards 60.
        set_pos(a, axis.origin + offset);
        axis.trail.add(now, pos(a));
        axis.trail.forget_before(now - 3 * FRAME);
    }
}

void IOSScrollArea::release(Point pointer) {
    _drag.disconnect_all();
    if (!_pressed) return;
    _pressed = false;
    // The release point counts as one more move.
    frame(pointer);
    for (int a = 0; a < 2; ++a) {
        if (!scrolls(a)) continue;
        auto& axis = _axes[a];
        const Seconds last = axis.trail.last_time();
        // A move of 12 px over the last 1/15 s gives 6. Under 3 the speed becomes 0, and past an
        // end it is halved, so 6 becomes 3.
        double v = (axis.trail.at(last) - axis.trail.at(last - 2 * FRAME)) / 2;
        if (std::abs(v) < DEAD_ZONE) v = 0;
        if (stress(a) != 0) v /= 2;
        // Started even at speed 0, because a stretched item needs the steps to spring back; inside
        // the range such a coast ends at its first step.
        start_coast(a, v, sign_of(v));
    }
}

// [SECTION] coasting

void IOSScrollArea::stop_coasts() {
    for (auto& axis : _axes) axis.coast.disconnect();
}

void IOSScrollArea::start_coast(int axis, double speed, int sign) {
    auto& ax = _axes[axis];
    ax.coast.disconnect();
    if (!scrolls(axis)) return;
    ax.v = speed;
    // The sign stays the same for the whole coast while the speed may turn round; coast_step uses
    // it to choose the test that ends the coast.
    ax.sign = sign;
    ax.steps = 0;
    ax.coast = _platform.scheduler().add_timer(STEP_MS, 0, [this, axis](int) { coast_step(axis); });
}

void IOSScrollArea::coast_step(int a) {
    auto& axis = _axes[a];
    if (!_item) {
        axis.coast.disconnect();
        return;
    }
    ++axis.steps;
    const int st = stress(a);
    const int h = at(a);
    const int s = axis.sign;
    double& v = axis.v;
    // Inside the range the speed runs down by 0.276 a step: from 3 it is 0.24 after ten steps, and
    // the eleventh ends the coast.
    double d = MOMENTUM_DEFAULT * s;
    // Past an end the pull builds up speed towards the range. Let go at rest 10 px past a home of
    // 0, the item goes to 8.16, 4.48 and then 0.
    if (st == START) {
        d = MOMENTUM_HASTE;
        if (v > MOMENTUM_CHUNK) v /= MOMENTUM_HASTE;
    } else if (st == END) {
        d = -MOMENTUM_HASTE;
        if (v < -MOMENTUM_CHUNK) v /= MOMENTUM_HASTE;
    }
    if (d == 0) v = 0;
    v -= d;
    double p = pos(a) + v;
    const double zero = zero_of(a), end = end_position(a);
    bool done = false;
    // The test looks one more step ahead (p already has v in it), and the item is then put exactly
    // on the end. An item released while moving back inwards (s < 0 here) is not caught and runs
    // on into the range.
    if (st == START && (s > 0 || (s == 0 && h == START)) && p + v < zero) {
        p = h == START ? zero : end;
        done = true;
    } else if (st == END && (s < 0 || (s == 0 && h == END)) && p + v > end) {
        if (h == END) p = end;
        done = true;
    } else if (st == 0 && ((s > 0 && v <= 0.1) || (s < 0 && v >= -0.1) || (v == 0 && d == 0))) {
        done = true;
    }
    set_pos(a, p);
    if (done) axis.coast.disconnect();
}

}  // namespace llyfr::book
