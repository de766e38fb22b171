#pragma once
// Raised by a page button on release. It carries the button's whole action list, so that the
// listener (the page binding) decides what the release does.

#include <string>
#include <vector>

#include "platform/core/Event.hpp"

namespace llyfr::book {

// One action of a button: what to do, and on what condition (empty: always).
struct ButtonAction {
    std::string action;
    std::string action_if;
    bool operator==(const ButtonAction&) const = default;
};
using ButtonActions = std::vector<ButtonAction>;

class ButtonClicked : public Event {
public:
    static constexpr const char* BUTTON_CLICKED = "button_clicked";

    ButtonClicked(std::string type, ButtonActions actions, bool bubbles = false, bool cancelable = false)
        : Event(std::move(type), bubbles, cancelable), _actions(std::move(actions)) {}

    const ButtonActions& get_button_actions() const { return _actions; }

private:
    ButtonActions _actions;
};

}  // namespace llyfr::book
