#pragma once
// Raised by a two-position switch whenever it is set to a side, by a tap or by code.

#include <string>

#include "platform/core/Event.hpp"

namespace llyfr::book {

struct SwitchPosition {
    std::string position;  // SwitchChange::SWITCH_LEFT or SWITCH_RIGHT
};

class SwitchChange : public Event {
public:
    static constexpr const char* SWITCH_CHANGE = "switch_change";
    static constexpr const char* SWITCH_LEFT = "switch_left";
    static constexpr const char* SWITCH_RIGHT = "switch_right";

    SwitchChange(std::string type, SwitchPosition object, bool bubbles = false, bool cancelable = false)
        : Event(std::move(type), bubbles, cancelable), _object(std::move(object)) {}

    const SwitchPosition& get_event_object() const { return _object; }

private:
    SwitchPosition _object;
};

}  // namespace llyfr::book
