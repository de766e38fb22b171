#pragma once
// Carries a page request up to whoever carries it out: the page loader hears it on the page,
// Main hears it on the toolbar.

#include "book/navigation/NewPageObject.hpp"
#include "platform/core/Event.hpp"

namespace llyfr::book {

class NewPageEvent : public Event {
public:
    static constexpr const char* NEW_PAGE = "new_page_event";

    // Pages and menus raise it travelling (bubbles = true) so that it reaches their holders.
    explicit NewPageEvent(std::string type, NewPageObject event_object = NewPageObject(),
                          bool bubbles = false, bool cancelable = false)
        : Event(std::move(type), bubbles, cancelable), event_object(std::move(event_object)) {}

    NewPageObject event_object;
};

}  // namespace llyfr::book
