/*
 * Taps and calls from code both end in set_side, which stores the side, shows its frame if there
 * is one and then raises SwitchChange, so a listener already sees the new side.
 */
#include "book/buttons/SwitchButton.hpp"

#include "book/buttons/SwitchChange.hpp"
#include "platform/input/PointerEvent.hpp"

namespace llyfr::book {

SwitchButton::SwitchButton() : Clip(2) {}
SwitchButton::SwitchButton(std::shared_ptr<const Timeline> timeline) : Clip(std::move(timeline)) {}
SwitchButton::~SwitchButton() = default;

void SwitchButton::switch_left() { set_side(POS_LEFT, 1, SwitchChange::SWITCH_LEFT); }
void SwitchButton::switch_right() { set_side(POS_RIGHT, 2, SwitchChange::SWITCH_RIGHT); }

void SwitchButton::set_side(const char* pos, int frame, const char* position) {
    _current_pos = pos;
    if (frame <= total_frames()) goto_and_stop(frame);
    SwitchChange e(SwitchChange::SWITCH_CHANGE, SwitchPosition{position});
    dispatch_event(e);
}

void SwitchButton::enableBtn() {
    // Dropping the old listeners first keeps a repeated call from answering one tap twice.
    _listeners.disconnect_all();
    set_use_hand_cursor(true);
    set_mouse_children(false);
    // The press and release of a tap are the switch's too: neither may reach the page.
    for (const char* type : {pointer::DOWN, pointer::UP})
        _listeners += add_event_listener(type, [](Event& e) { e.stop_propagation(); });
    _listeners += add_event_listener(pointer::TAP, [this](Event& e) {
        e.stop_propagation();
        auto* pe = e.as<PointerEvent>();
        // An event that is no PointerEvent has no position and sets the right side, as does a tap
        // at exactly x = 0.
        if (pe && pe->local_point(*this).x < 0)
            switch_left();
        else
            switch_right();
    });
}

void SwitchButton::disableBtn() {
    set_use_hand_cursor(false);
    _listeners.disconnect_all();
}

}  // namespace llyfr::book
