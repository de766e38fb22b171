#include "book/buttons/PlayOnClickButton.hpp"

#include "platform/input/PointerEvent.hpp"
#include "platform/time/Scheduler.hpp"

namespace llyfr::book {

PlayOnClickButton::~PlayOnClickButton() { _monitor.disconnect(); }

void PlayOnClickButton::enableBtn() {
    _listeners.disconnect_all();
    set_use_hand_cursor(true);
    show_face_frame(1);
    listen(pointer::DOWN, nullptr);
    listen_release([this](Event&) { on_release(); });
    listen(pointer::TAP, nullptr);
}

void PlayOnClickButton::disableBtn() {
    set_use_hand_cursor(false);
    PageButton::disableBtn();
}

void PlayOnClickButton::cleanUp() {
    _monitor.disconnect();
    disableBtn();
}

void PlayOnClickButton::on_release() {
    disableBtn();
    // The tap that follows this release belongs to the same touch: keep it from the page.
    // Only a tap of this very tick counts; the listener goes with the first tap either way.
    auto once = std::make_shared<Connection>();
    *once = add_event_listener(pointer::TAP, [this, once, tick = _scheduler.tick_count()](Event& e) {
        if (_scheduler.tick_count() == tick) e.stop_propagation();
        once->disconnect();
    });
    _listeners += *once;
    Clip* f = face();
    if (f && f->current_frame() == 1) {
        f->play();
        if (!monitor_running()) _monitor = _scheduler.on_tick([this] { check_end(); });
    }
    raise_clicked();
}

void PlayOnClickButton::check_end() {
    Clip* f = face();
    if (f && f->current_frame() != f->total_frames()) return;
    _monitor.disconnect();
    enableBtn();
}

}  // namespace llyfr::book
