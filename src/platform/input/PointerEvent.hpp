#pragma once
// Pointer and key events as the display tree hears them. All pointer events bubble.

#include <memory>
#include <string>

#include "platform/core/Event.hpp"
#include "platform/core/Geometry.hpp"

namespace llyfr {

class DisplayObject;

namespace pointer {
inline constexpr const char* DOWN = "pointer_down";
inline constexpr const char* UP = "pointer_up";
inline constexpr const char* MOVE = "pointer_move";
// Press and release on the same object, however far the pointer went in between.
inline constexpr const char* TAP = "tap";
inline constexpr const char* OUT = "pointer_out";
inline constexpr const char* OVER = "pointer_over";
}  // namespace pointer

namespace key {
inline constexpr const char* DOWN = "key_down";
inline constexpr const char* UP = "key_up";
// Text typed (after keyboard layout and composition), UTF-8.
inline constexpr const char* TEXT = "text_input";
}  // namespace key

class PointerEvent : public Event {
public:
    PointerEvent(std::string type, Point stage_point, bool button_down)
        : Event(std::move(type), true, false), _stage(stage_point), _down(button_down) {}
    // Position in stage (design-space) coordinates.
    Point stage_point() const { return _stage; }
    double stage_x() const { return _stage.x; }
    double stage_y() const { return _stage.y; }
    // Position in the coordinates of `o` (the current target, usually).
    Point local_point(const DisplayObject& o) const;
    // Position in the current target's coordinates.
    Point local_point() const;
    bool button_down() const { return _down; }
    // For pointer_out / pointer_over: the object on the other side of the change, or null.
    DisplayObject* related() const { return _related; }
    void set_related(DisplayObject* o) { _related = o; }

    // For pointer_up and tap: the release ends a drag that a drag holder claimed
    // (InputRouter::claim_drag), and the object the press went to (null once it is gone).
    bool drag_claimed() const { return _claimed; }
    DisplayObject* press_target() const { return _press_target.lock().get(); }
    void set_press(std::weak_ptr<DisplayObject> target, bool claimed) {
        _press_target = std::move(target);
        _claimed = claimed;
    }
    // The release ends a claimed drag that did not begin on `o` or inside it: the drag's
    // holder judges it, and `o` (a button under the finger) must not act on it.
    bool claimed_elsewhere(const DisplayObject& o) const;

private:
    Point _stage;
    bool _down;
    DisplayObject* _related = nullptr;
    std::weak_ptr<DisplayObject> _press_target;
    bool _claimed = false;
};

class KeyEvent : public Event {
public:
    // `name`: "Left", "Right", "Up", "Down", "Space", "Return", "Escape", "BackSpace",
    // "Delete", "Home", "End", "Tab", "F11", or the character for letters and digits.
    KeyEvent(std::string type, std::string name, std::string text = {})
        : Event(std::move(type), true, false), _name(std::move(name)), _text(std::move(text)) {}
    const std::string& name() const { return _name; }
    // For text_input: what was typed.
    const std::string& text() const { return _text; }

private:
    std::string _name;
    std::string _text;
};

}  // namespace llyfr
