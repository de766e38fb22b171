#pragma once
// The sliding row of a thumbnail menu: the library symbol `MenuList` with its parts
// `scrollbar_content` (the clip that holds the thumbnails), `slider_boundary` (the track),
// `scrollbar_slider` (the slider on it) and the arrows `scrollbtn_up` (towards the start) and
// `scrollbtn_down` (towards the end). The content's place follows the slider's: at the
// slider's left end the content starts at the track's left end, at its right end the content
// has moved left by its width + 30 - the track's width.
//
// The row is dragged by its content, its slider or its track, or moved by holding an arrow; a
// dragged content coasts on after the release, losing a fifth of its speed every 1/30 s, until
// it is slower than 0.1 px per 1/30 s. Speeds are measured on the clock (the movement over the
// 1/30 s that ended at the last move, 0 once the finger rested 100 ms), and the decay and the
// arrows' 1 px steps are applied per 1/30 s of clock, so a gesture gives the same result at any
// tick rate; at 30 ticks a second these are exactly the per-frame figures. Every drag ends at
// the first release anywhere (input's release notice), also one that a button stopped; once a
// drag is one (more than 3 px, or any slider, track or arrow drag) it claims its release, so a
// button under the finger does not act on it. A press on the content, the slider, the track,
// the arrows or anywhere else that reaches the stage stops a coast.

#include <memory>

#include "platform/core/Connection.hpp"
#include "platform/display/Clip.hpp"
#include "platform/input/MotionTrail.hpp"
#include "platform/time/FixedSteps.hpp"

namespace llyfr {
class Platform;
}

namespace llyfr::book {

// The row's figures. The row alone changes them;
// others read them through MenuList::state().
struct MenuListState {
    // False once the press under way has moved more than 3 px: it is a drag, not a tap. The
    // sub-menu reads it before it acts on a tap.
    bool valid_click = true;
    // The content is at least as wide as the track.
    bool scrollbar_needed = false;
    // The slider's travel: left = its starting x, top = its y, width = track width - slider width.
    Rect bounds;
    double start_x = 0;
    double touch_x = 0;
    // Pixels per 1/30 s, positive towards the end.
    double touch_speed = 0;
};

class MenuList : public Clip, private MenuListState {
public:
    using State = MenuListState;

    static constexpr const char* SCROLLBAR_CONTENT = "scrollbar_content";
    static constexpr const char* SLIDER_BOUNDARY = "slider_boundary";
    static constexpr const char* SCROLLBAR_SLIDER = "scrollbar_slider";
    static constexpr const char* SCROLLBTN_UP = "scrollbtn_up";
    static constexpr const char* SCROLLBTN_DOWN = "scrollbtn_down";
    // Pixels a press may move and still be a tap.
    static constexpr double CLICK_PIXELS = 3;
    // Per 1/30 s of clock: the coast's decay, the speed below which it ends, an arrow's step.
    static constexpr double DECAY = 0.8;
    static constexpr double STOP_SPEED = 0.1;
    static constexpr double ARROW_STEP = 1;
    static constexpr Seconds STEP = 1.0 / 30;
    // Seconds a finger may rest before it lifts and still fling.
    static constexpr Seconds FLICK_MEMORY = 0.1;
    // Pixels the content travels beyond its own width.
    static constexpr double CONTENT_PAD = 30;

    enum class Mode { Idle, Pressed, Coasting, SliderDrag, ArrowHeld };

    // `timeline`: the library symbol's; null gives a row of a bare content clip that never
    // scrolls (the caller logs the missing symbol).
    MenuList(Platform& platform, std::shared_ptr<const Timeline> timeline);
    ~MenuList() override;
    const char* kind() const override { return "MenuList"; }

    // Once the thumbnails are in: the slider goes to the track's place; a content narrower
    // than the track takes the slider, track and arrows off the display and never scrolls,
    // otherwise the handlers go on.
    void init();
    // Handlers on / off; nothing when the row does not scroll. A second enable adds nothing.
    void enable_scrollbar();
    void disable_scrollbar();
    // Ends whatever the row is doing (a drag, a coast, a held arrow) and removes every handler
    // and tick it registered. Positions stay: the row reopens where it was left.
    void cleanUp() { disable_scrollbar(); }

    // Where thumbnails go; a plain clip when the artwork has none.
    Container& scrollbar_content() const { return *_content; }
    DisplayObject* slider() const { return _slider.get(); }
    DisplayObject* track() const { return _track.get(); }
    Mode mode() const { return _mode; }
    bool scrolling_enabled() const { return _handlers.live_count() > 0; }

    // Moves the slider by `speed` pixels, stopping exactly at either end, then places the
    // content (also for 0).
    void move_slider(double speed);
    // Places the content from the slider's position.
    void position_content();

    const State& state() const { return *this; }

private:
    void press_content();
    void follow_content(double x);
    void release_content(double x);
    void coast();
    void press_slider(bool centre_on_pointer);
    void follow_slider();
    void press_arrow(double direction);
    void arrow_steps(double direction);
    void stop_scrolling();
    double pointer_local_x() const;
    double flick_speed() const;
    double right_end() const { return State::bounds.x + State::bounds.width; }

    Platform& _platform;
    std::shared_ptr<Container> _content;
    std::shared_ptr<DisplayObject> _track, _slider, _up, _down;
    bool _has_parts = false;
    Mode _mode = Mode::Idle;
    double _grab = 0;
    double _content_width = 0;
    MotionTrail _trail;
    FixedSteps _steps{STEP};
    ConnectionSet _handlers;
    // The gesture under way: its tick, its release notice and its claim; then the coast.
    ConnectionSet _gesture;
    ConnectionSet _coast;
};

}  // namespace llyfr::book
