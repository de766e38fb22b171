#pragma once
// Asks Main to reload the language file and rebuild the page on show: "change_lang" from a
// page's language button (through the page loader), "refresh_page" from the settings screen.
// Whoever raises it has already stored the new language.

#include <any>

#include "platform/core/Event.hpp"

namespace llyfr::book {

class RefreshPageEvent : public Event {
public:
    static constexpr const char* CHANGE_LANG = "change_lang";
    static constexpr const char* REFRESH_PAGE = "refresh_page";
    static constexpr const char* LANG_EN = "en";
    static constexpr const char* LANG_CY = "cy";

    explicit RefreshPageEvent(std::string type, std::any event_object = {}, bool bubbles = true,
                              bool cancelable = false)
        : Event(std::move(type), bubbles, cancelable), _event_object(std::move(event_object)) {}

    // Empty in every use the book makes of it.
    const std::any& get_event_object() const { return _event_object; }

private:
    std::any _event_object;
};

}  // namespace llyfr::book
