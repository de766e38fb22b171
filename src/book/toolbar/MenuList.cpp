/*
 * Runs a thumbnail row in which the slider's x decides everything: gestures move the slider, and
 * position_content derives the content's place from it. The constructor finds the artwork's parts;
 * init has to follow once the thumbnails are in, because it measures the content and sets the
 * slider's travel. Each press first stops whatever is running, then fills _gesture with a tick, a
 * release notice and a drag claim. Releasing the content hands its last speed to the coast, which
 * lives in _coast.
 */
#include "book/toolbar/MenuList.hpp"

#include <algorithm>
#include <cmath>

#include "platform/Platform.hpp"
#include "platform/input/PointerEvent.hpp"
#include "platform/log/Log.hpp"

namespace llyfr::book {

namespace {
// Slack for rounding in clock differences, so a rest of exactly FLICK_MEMORY still counts as a
// fling.
constexpr Seconds TIME_EPS = 1e-6;
}

MenuList::MenuList(Platform& platform, std::shared_ptr<const Timeline> timeline)
    : Clip(std::move(timeline)), _platform(platform) {
    auto part = [this](const char* name) -> std::shared_ptr<DisplayObject> {
        auto* o = child_by_name(name);
        if (!o && this->timeline()) log_line(std::string("MenuList: the symbol has no part ") + name);
        // Shared ownership keeps a part alive after init has taken it off the display.
        return o ? shared_child(o) : nullptr;
    };
    _content = std::dynamic_pointer_cast<Container>(part(SCROLLBAR_CONTENT));
    if (!_content) {
        // The thumbnails still need a place; this one never scrolls.
        _content = std::make_shared<Clip>();
        _content->set_name(SCROLLBAR_CONTENT);
        add_child(_content);
        _has_parts = false;
    } else {
        _has_parts = true;
    }
    _track = part(SLIDER_BOUNDARY);
    _slider = part(SCROLLBAR_SLIDER);
    _up = part(SCROLLBTN_UP);
    _down = part(SCROLLBTN_DOWN);
    // One missing part is enough to make the row fixed, because enable_scrollbar uses all five
    // without checking them.
    _has_parts = _has_parts && _track && _slider && _up && _down;
}

// The registered callbacks hold this, so they have to go before the row does.
MenuList::~MenuList() { cleanUp(); }

void MenuList::init() {
    if (_slider && _track) _slider->set_position(_track->x(), _track->y());
    _content_width = _content->width();
    // _has_parts is tested first because the track may be null without it.
    if (!_has_parts || _content_width < _track->width()) {
        // Nothing to scroll: every press on a thumbnail is a tap.
        State::scrollbar_needed = false;
        disable_scrollbar();
        for (auto* o : {_slider.get(), _track.get(), _up.get(), _down.get()})
            if (o) o->remove_from_parent();
        return;
    }
    State::scrollbar_needed = true;
    // With a track 300 wide at x 40 and a slider 60 wide, the travel is 240 and the slider's x
    // runs from 40 to 280.
    State::bounds = Rect{_slider->x(), _slider->y(), _track->width() - _slider->width(), 0};
    enable_scrollbar();
}

// [SECTION] handlers

void MenuList::enable_scrollbar() {
    if (!State::scrollbar_needed || scrolling_enabled()) return;
    // The row's controls take their own presses: none of them reaches the page or the stage.
    auto on_press = [this](DisplayObject& o, std::function<void()> f) {
        _handlers += o.add_event_listener(pointer::DOWN, [f = std::move(f)](Event& e) {
            e.stop_propagation();
            f();
        });
    };
    on_press(*_content, [this] { press_content(); });
    on_press(*_slider, [this] { press_slider(false); });
    on_press(*_track, [this] { press_slider(true); });
    on_press(*_up, [this] { press_arrow(-1); });
    on_press(*_down, [this] { press_arrow(1); });
}

void MenuList::disable_scrollbar() {
    _handlers.disconnect_all();
    stop_scrolling();
}

void MenuList::stop_scrolling() {
    _gesture.disconnect_all();
    _coast.disconnect_all();
    _mode = Mode::Idle;
}

double MenuList::pointer_local_x() const {
    Point p = _platform.input().pointer_position();
    // The slider's x is counted in its parent's coordinates, so the pointer is taken there too; if
    // it can't be mapped, the stage x stands in.
    const DisplayObject* space =
        _slider && _slider->parent() ? static_cast<const DisplayObject*>(_slider->parent()) : this;
    auto local = space->global_to_local(p);
    return local ? local->x : p.x;
}

// [SECTION] the content's drag and coast

void MenuList::press_content() {
    stop_scrolling();
    double x = _platform.input().pointer_position().x;
    State::start_x = State::touch_x = x;
    State::valid_click = true;
    State::touch_speed = 0;
    _trail.clear();
    _trail.add(_platform.scheduler().now(), x);
    _mode = Mode::Pressed;
    auto& input = _platform.input();
    _gesture +=
        _platform.scheduler().on_tick([this] { follow_content(_platform.input().pointer_position().x); });
    _gesture += input.on_pointer_up([this](const PointerEvent& e) { release_content(e.stage_x()); });
    // The point is tested as well as valid_click, because a release can lie further out than the
    // last tick saw.
    _gesture += input.claim_drag(
        [this](Point p) { return !State::valid_click || std::abs(State::start_x - p.x) > CLICK_PIXELS; });
}

void MenuList::follow_content(double x) {
    const Seconds now = _platform.scheduler().now();
    _trail.add(now, x);
    // flick_speed looks one STEP back from a last move that may itself be FLICK_MEMORY old, so the
    // trail must reach back by both.
    _trail.forget_before(now - STEP - FLICK_MEMORY);
    // Old minus new, so a finger moving left gives a positive value: the slider goes right and the
    // content goes left.
    double moved = State::touch_x - x;
    State::touch_x = x;
    if (std::abs(State::start_x - x) > CLICK_PIXELS) State::valid_click = false;
    State::touch_speed = flick_speed();
    move_slider(moved);
}

double MenuList::flick_speed() const {
    const Seconds now = _platform.scheduler().now();
    const Seconds last = _trail.last_change();
    if (now - last > FLICK_MEMORY + TIME_EPS) return 0;
    // A finger that went from 200 to 188 in the STEP before its last move gives a speed of 12.
    return _trail.at(last - STEP) - _trail.at(last);
}

void MenuList::release_content(double x) {
    _gesture.disconnect_all();
    // The release point counts as one more frame: a last move that arrives with the release
    // still moves the row and counts for its speed.
    follow_content(x);
    _mode = Mode::Coasting;
    _steps.start(_platform.scheduler().now());
    _coast += _platform.scheduler().on_tick([this] { coast(); });
    // The next press anywhere that nothing stops ends the coast.
    _coast += _platform.stage().add_event_listener(pointer::DOWN, [this](Event&) { stop_scrolling(); });
}

// The speed decays before each move. A release at 12 moves the slider 9.6, then 7.68, and ends at
// the 22nd step, where the speed falls below STOP_SPEED, after a little under 48 px if no end is
// met.
void MenuList::coast() {
    for (long n = _steps.take(_platform.scheduler().now()); n > 0; --n) {
        State::touch_speed *= DECAY;
        if (std::abs(State::touch_speed) < STOP_SPEED) {
            State::touch_speed = 0;
            stop_scrolling();
            move_slider(0);
            // Steps still due in this tick are dropped, since the coast is over.
            return;
        }
        move_slider(State::touch_speed);
    }
}

void MenuList::move_slider(double speed) {
    if (!_slider) return;
    double x = _slider->x();
    if (speed > 0)
        x = x + speed >= right_end() ? right_end() : x + speed;
    else if (speed < 0)
        x = x + speed <= State::bounds.x ? State::bounds.x : x + speed;
    _slider->set_x(x);
    position_content();
}

void MenuList::position_content() {
    if (!_slider || !_track) return;
    // A slider as wide as its track has no travel: the content stays at the track's start.
    double r = State::bounds.width > 0 ? std::round(_slider->x() - State::bounds.x) / State::bounds.width : 0;
    _content->set_x(_track->x() - (_content_width + CONTENT_PAD - _track->width()) * r);
}

// [SECTION] slider, track and arrows

void MenuList::press_slider(bool centre_on_pointer) {
    stop_scrolling();
    double px = pointer_local_x();
    if (centre_on_pointer) {
        double x = std::floor(px - _slider->width() / 2);
        // The inner max keeps the upper limit from falling below the lower one, which clamp
        // requires, when the slider is wider than its track.
        _slider->set_x(std::clamp(x, State::bounds.x, std::max(State::bounds.x, right_end())));
    }
    position_content();
    // Taken after any centring, so the first tick keeps the slider where it is: a pointer at 200
    // centres a 60 px slider at 170 and gives a grab of 30.
    _grab = px - _slider->x();
    _mode = Mode::SliderDrag;
    auto& input = _platform.input();
    _gesture += _platform.scheduler().on_tick([this] { follow_slider(); });
    _gesture += input.on_pointer_up([this](const PointerEvent&) { stop_scrolling(); });
    _gesture += input.claim_drag([](Point) { return true; });
}

void MenuList::follow_slider() {
    double x = pointer_local_x() - _grab;
    _slider->set_x(std::clamp(x, State::bounds.x, std::max(State::bounds.x, right_end())));
    position_content();
}

void MenuList::press_arrow(double direction) {
    stop_scrolling();
    _mode = Mode::ArrowHeld;
    // Step counting starts at the press, so time before it moves nothing.
    _steps.start(_platform.scheduler().now());
    auto& input = _platform.input();
    _gesture += _platform.scheduler().on_tick([this, direction] { arrow_steps(direction); });
    _gesture += input.on_pointer_up([this](const PointerEvent&) { stop_scrolling(); });
    _gesture += input.claim_drag([](Point) { return true; });
}

void MenuList::arrow_steps(double direction) {
    long n = _steps.take(_platform.scheduler().now());
    if (n == 0) return;
    // Steps due since the last tick are taken together: three of them move the slider 3 px at
    // once, and the clamp below stops it at either end.
    double x = _slider->x() + direction * ARROW_STEP * static_cast<double>(n);
    _slider->set_x(std::clamp(x, State::bounds.x, std::max(State::bounds.x, right_end())));
    position_content();
}

}  // namespace llyfr::book
