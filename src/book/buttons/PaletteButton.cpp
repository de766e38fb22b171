/*
 * Shows frame 2 while pressed and frame 1 after a release or on leaving, and dispatches
 * PaletteButtonClicked on release. The listeners are the only on/off state: enableBtn installs
 * them, disableBtn drops them, and enabled() counts them.
 */
#include "book/buttons/PaletteButton.hpp"

#include "book/buttons/PaletteButtonClicked.hpp"
#include "platform/input/PointerEvent.hpp"

namespace llyfr::book {

// Two frames, so that show(2) has a pressed frame even without a timeline.
PaletteButton::PaletteButton() : Clip(2) { set_mouse_children(false); }
PaletteButton::PaletteButton(std::shared_ptr<const Timeline> timeline) : Clip(std::move(timeline)) {
    set_mouse_children(false);
}
PaletteButton::~PaletteButton() = default;

void PaletteButton::show(int frame) {
    if (frame <= total_frames()) goto_and_stop(frame);
}

void PaletteButton::enableBtn() {
    // Without this, enabling twice would dispatch two clicks for one release.
    _listeners.disconnect_all();
    set_use_hand_cursor(true);
    auto on = [this](const char* type, std::function<void()> fn) {
        _listeners += add_event_listener(type, [fn = std::move(fn)](Event& e) {
            e.stop_propagation();
            if (fn) fn();
        });
    };
    on(pointer::DOWN, [this] { show(2); });
    on(pointer::UP, [this] {
        show(1);
        PaletteButtonClicked e(PaletteButtonClicked::BUTTON_CLICKED, _action);
        dispatch_event(e);
    });
    on(pointer::OUT, [this] { show(1); });
    on(pointer::TAP, nullptr);
}

void PaletteButton::disableBtn() {
    set_use_hand_cursor(false);
    _listeners.disconnect_all();
}

}  // namespace llyfr::book
