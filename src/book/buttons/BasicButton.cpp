#include "book/buttons/BasicButton.hpp"

#include "platform/input/PointerEvent.hpp"

namespace llyfr::book {

void BasicButton::enableBtn() {
    _listeners.disconnect_all();
    set_use_hand_cursor(true);
    listen(pointer::DOWN, [this](Event&) { show_face_frame(2); });
    listen_release([this](Event&) {
        show_face_frame(1);
        raise_clicked();
    });
    listen(pointer::OUT, [this](Event&) { show_face_frame(1); });
    // A tap is the same touch as the release: it must not reach the page either.
    listen(pointer::TAP, nullptr);
}

void BasicButton::disableBtn() {
    set_use_hand_cursor(false);
    PageButton::disableBtn();
}

}  // namespace llyfr::book
