#pragma once
// Turns raw pointer and key input into events on the display tree, in the input phase of
// each tick. Press, move and release go to the topmost object under the pointer at that
// moment (there is no capture: a release goes where the pointer is, wherever the press
// began); a tap goes to the object under both press and release. Pointer-out and
// pointer-over go to the objects just left and entered. Everything bubbles, and the stage,
// at the top, hears whatever nothing stopped, also when the pointer is over nothing.
// Keys go to the focused object first (an input field), then up to the stage.
//
// Drag holders. A component that follows a drag (the swipe layer, a game's draggable piece)
// must hear the release that ends it wherever the finger ends, but buttons stop the releases
// they take, so a listener on the stage misses those. `on_pointer_up` is the way: it hears
// every release, whatever the display tree did with it. It is a notice, not a capture: the
// release is dispatched exactly as without it. A holder that owns its drag outright (the
// swipe layer: a page turn) also claims it, and the release is then marked (`drag_claimed`)
// so that a button under the finger leaves it alone unless the press began on that button.

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Connection.hpp"
#include "platform/core/Geometry.hpp"

namespace llyfr {

class DisplayObject;
class PointerEvent;
class Scheduler;
class Stage;

class InputRouter {
public:
    InputRouter(Stage& stage, Scheduler& scheduler);
    ~InputRouter();
    InputRouter(const InputRouter&) = delete;
    InputRouter& operator=(const InputRouter&) = delete;

    // Raw input in stage coordinates; delivered at the next input phase, in order.
    void press(Point p);
    void move(Point p);
    void release(Point p);
    void key_down(std::string name);
    void key_up(std::string name);
    void text(std::string utf8);

    // Delivers everything queued now (the input phase does this each tick).
    void deliver();

    // Where the pointer is (stage coordinates), readable at any time.
    Point pointer_position() const { return _position; }
    bool button_down() const { return _down; }
    // The object that would receive a pointer event at `p`; null over nothing.
    DisplayObject* object_under(Point p) const;
    // Should the hand cursor show (the object under the pointer, or one of its containers,
    // asks for it)?
    bool hand_cursor() const;

    // Drag holders (see above). `heard` runs at every release once `pointer_up` has been
    // through the display tree (before the tap that may follow), until the connection is
    // dropped; a holder registered during a release hears the next one. Register at the press,
    // drop when the drag ends.
    using ReleaseNotice = std::function<void(const PointerEvent&)>;
    Connection on_pointer_up(ReleaseNotice heard);
    // At each release, before it is dispatched, `claims` is asked with the release point
    // whether the touch ends a drag that belongs to the holder; when one says yes the release
    // and its tap carry `drag_claimed()`. The question must change nothing. Claims live until
    // dropped, like notices.
    using DragClaim = std::function<bool(Point release)>;
    Connection claim_drag(DragClaim claims);
    // `heard` runs at every press, with the object the press goes to (the stage over nothing),
    // before the press is dispatched; a button that stops the press cannot hide it. For whoever
    // must know of every touch (a page that stops reading aloud when the child touches it).
    using PressNotice = std::function<void(Point press, DisplayObject& target)>;
    Connection on_pointer_down(PressNotice heard);

private:
    struct Raw {
        enum Kind { Press, Move, Release, KeyDown, KeyUp, Text } kind;
        Point p;
        std::string s;
    };
    void handle(const Raw& r);
    void update_hover(DisplayObject* now);
    bool release_claimed(Point p);
    void notify_release(Point p, bool claimed, const std::shared_ptr<DisplayObject>& pressed);
    DisplayObject* target_at(Point p) const;

    Stage& _stage;
    Scheduler& _scheduler;
    std::deque<Raw> _queue;
    Point _position;
    bool _down = false;
    std::weak_ptr<DisplayObject> _press_target;
    std::weak_ptr<DisplayObject> _hover;
    Connection _hook;
    class Holders;
    std::shared_ptr<Holders> _holders;
};

}  // namespace llyfr
