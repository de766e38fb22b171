#pragma once
// Raised by a colour swatch on release when the swatch's own handling is switched on.

#include <string>

#include "platform/core/Event.hpp"

namespace llyfr::book {

class PaletteButtonClicked : public Event {
public:
    static constexpr const char* BUTTON_CLICKED = "button_clicked";

    PaletteButtonClicked(std::string type, std::string action, bool bubbles = false, bool cancelable = false)
        : Event(std::move(type), bubbles, cancelable), _action(std::move(action)) {}

    const std::string& action() const { return _action; }

private:
    std::string _action;
};

}  // namespace llyfr::book
