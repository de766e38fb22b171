#pragma once
// A toolbar button was released: which button (its place among the configuration's entries)
// and the sub-menu it opens. Heard by the toolbar on the button; it does not travel.

#include <memory>

#include "platform/core/Event.hpp"

namespace llyfr::book {

class SubMenu;

class ToolbarEvent : public Event {
public:
    static constexpr const char* BUTTON_CLICKED = "button_clicked";

    ToolbarEvent(std::string type, int btn_number, std::shared_ptr<SubMenu> btn_submenu)
        : Event(std::move(type), false, false), btn_number(btn_number), btn_submenu(std::move(btn_submenu)) {}

    int btn_number;
    std::shared_ptr<SubMenu> btn_submenu;
};

}  // namespace llyfr::book
