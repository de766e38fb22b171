#pragma once
// The settings screen's word-highlighting switch, on its way up to Main and on to the page
// loader, which applies it to the page on show.

#include <any>

#include "platform/core/Event.hpp"

namespace llyfr::book {

class HighlightEvent : public Event {
public:
    static constexpr const char* HIGHTLIGHT_CHANGE = "hightlight_change";
    static constexpr const char* HIGHTLIGHT_ON = "hightlight_on";
    static constexpr const char* HIGHTLIGHT_OFF = "hightlight_off";

    HighlightEvent(std::string type, std::any event_object, std::string highlight_status, bool bubbles = true,
                   bool cancelable = false)
        : Event(std::move(type), bubbles, cancelable),
          highlight_status(std::move(highlight_status)),
          _event_object(std::move(event_object)) {}

    const std::any& get_event_object() const { return _event_object; }

    // HIGHTLIGHT_ON or HIGHTLIGHT_OFF.
    std::string highlight_status;

private:
    std::any _event_object;
};

}  // namespace llyfr::book
