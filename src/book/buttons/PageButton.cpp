/*
 * Supplies the face, action list and listener handling that the button kinds build on. Handlers
 * are registered through listen, which also sets _enabled; disableBtn drops them and clears the
 * flag. An enableBtn should empty _listeners before it listens again, since listen only adds.
 */
#include "book/buttons/PageButton.hpp"

#include "platform/input/PointerEvent.hpp"
#include "platform/log/Log.hpp"

namespace llyfr::book {

PageButton::PageButton() {
    // The button, not the pieces of its picture, is what a touch lands on.
    set_mouse_children(false);
}

PageButton::PageButton(std::shared_ptr<const Timeline> timeline) : Clip(std::move(timeline)) {
    set_mouse_children(false);
}

PageButton::~PageButton() = default;

void PageButton::set_the_mc(std::shared_ptr<DisplayObject> mc) {
    if (!mc) {
        log_line("can't find a button movieclip");
        return;
    }
    // Setting the same face again must not remove it, and a face that has since moved to another
    // parent is left there.
    if (_the_mc && _the_mc.get() != mc.get() && _the_mc->parent() == this) remove_child(_the_mc.get());
    _the_mc = std::move(mc);
    add_child(_the_mc);
}

void PageButton::setup_action(std::string action, std::string action_if) {
    action_array.push_back({std::move(action), std::move(action_if)});
}

void PageButton::disableBtn() {
    _listeners.disconnect_all();
    _enabled = false;
}

Clip* PageButton::face() {
    if (!_the_mc) return this;
    return dynamic_cast<Clip*>(_the_mc.get());
}

void PageButton::show_face_frame(int frame) {
    Clip* f = face();
    if (f && frame <= f->total_frames()) f->goto_and_stop(frame);
}

void PageButton::raise_clicked() {
    ButtonClicked e(ButtonClicked::BUTTON_CLICKED, action_array);
    dispatch_event(e);
}

void PageButton::listen(const char* type, std::function<void(Event&)> handler) {
    _enabled = true;
    _listeners += add_event_listener(type, [h = std::move(handler)](Event& e) {
        // Stopped before the handler is looked at, so a null handler still swallows the event.
        e.stop_propagation();
        if (h) h(e);
    });
}

void PageButton::listen_release(std::function<void(Event&)> handler) {
    listen(pointer::UP, [this, h = std::move(handler)](Event& e) {
        auto* p = e.as<PointerEvent>();
        // listen has already stopped the event, so a release ignored here does not reach the page
        // either.
        if (p && p->claimed_elsewhere(*this)) return;
        if (h) h(e);
    });
}

}  // namespace llyfr::book
