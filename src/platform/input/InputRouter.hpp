#pragma once
// Turns raw pointer and key input into events on the display tree, in the input phase of
// each tick. Press, move and release go to the topmost object under the pointer at that
// moment (there is no capture: a release goes where the pointer is, wherever the press
// began); a tap goes to the object under both press and release. Pointer-out and
// pointer-over go to the objects just left and entered. Everything bubbles, and the stage,
// at the top, hears whatever nothing stopped, also when the pointer is over nothing.
// Keys go to the focused object first (an input field), then up to the stage.

#include <deque>
#include <memory>
#include <string>

#include "platform/core/Connection.hpp"
#include "platform/core/Geometry.hpp"

namespace llyfr {

class DisplayObject;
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

private:
    struct Raw {
        enum Kind { Press, Move, Release, KeyDown, KeyUp, Text } kind;
        Point p;
        std::string s;
    };
    void handle(const Raw& r);
    void update_hover(DisplayObject* now);
    DisplayObject* target_at(Point p) const;

    Stage& _stage;
    Scheduler& _scheduler;
    std::deque<Raw> _queue;
    Point _position;
    bool _down = false;
    std::weak_ptr<DisplayObject> _press_target;
    std::weak_ptr<DisplayObject> _hover;
    Connection _hook;
};

}  // namespace llyfr
