/*
 * Runs a toolbar button as a small state machine over three child pictures. A press shows the down
 * look, leaving restores the normal one, and a release selects the button and dispatches an event
 * with its number and sub-menu. Selecting drops the listeners, so the button stays deaf until
 * set_selected(false) connects them again.
 */
#include "book/toolbar/ToolbarBtn.hpp"

#include <string_view>

#include "book/toolbar/SubMenu.hpp"
#include "book/toolbar/ToolbarEvent.hpp"
#include "platform/input/PointerEvent.hpp"

namespace llyfr::book {

ToolbarBtn::ToolbarBtn(std::shared_ptr<const Timeline> timeline) : Clip(std::move(timeline)) {
    show_look(BTN_NORMAL);
    enableBtn();
}

ToolbarBtn::~ToolbarBtn() = default;

void ToolbarBtn::enableBtn() {
    // Dropping the old set first keeps a repeated call from connecting a second set of handlers.
    _listeners.disconnect_all();
    set_use_hand_cursor(true);
    set_mouse_children(false);
    _listeners += add_event_listener(pointer::DOWN, [this](Event& e) {
        e.stop_propagation();
        if (!_selected) show_look(BTN_DOWN);
    });
    _listeners += add_event_listener(pointer::OUT, [this](Event& e) {
        e.stop_propagation();
        if (!_selected) show_look(BTN_NORMAL);
    });
    _listeners += add_event_listener(pointer::UP, [this](Event& e) {
        e.stop_propagation();
        // A drag that began elsewhere (a menu row's, a page swipe) ends here without choosing.
        auto* p = e.as<PointerEvent>();
        if (p && p->claimed_elsewhere(*this)) {
            if (!_selected) show_look(BTN_NORMAL);
            return;
        }
        // Selecting comes before the dispatch, so listeners of the event already find the button
        // selected and no longer listening.
        set_selected(true);
        ToolbarEvent clicked(ToolbarEvent::BUTTON_CLICKED, _btn_number, _submenu_sprite);
        dispatch_event(clicked);
    });
    // The tap that follows the release is the button's too.
    _listeners += add_event_listener(pointer::TAP, [](Event& e) { e.stop_propagation(); });
}

void ToolbarBtn::disableBtn() {
    set_use_hand_cursor(false);
    _listeners.disconnect_all();
}

void ToolbarBtn::set_selected(bool selected) {
    _selected = selected;
    if (selected) {
        disableBtn();
        show_look(BTN_SELECTED);
    } else {
        enableBtn();
        show_look(BTN_NORMAL);
    }
}

void ToolbarBtn::show_look(const char* name) {
    // Names are compared by content, since equal literals need not share one address; pictures the
    // symbol lacks are skipped.
    for (const char* n : {BTN_NORMAL, BTN_SELECTED, BTN_DOWN})
        if (auto* o = child_by_name(n)) o->set_visible(std::string_view(n) == name);
}

std::string ToolbarBtn::look() const {
    for (const char* n : {BTN_NORMAL, BTN_SELECTED, BTN_DOWN})
        if (auto* o = child_by_name(n); o && o->visible()) return n;
    return {};
}

}  // namespace llyfr::book
