#pragma once
// What the buttons made from a page description share: a face (the object of the page's
// bundle that the button wraps), a list of actions, and being switched on and off. The page
// binding uses every kind through this interface, in this order: create, add to the bundle
// root, set_the_mc, setup_action, enableBtn, listen for "button_clicked".

#include <memory>
#include <string>

#include "book/buttons/ButtonClicked.hpp"
#include "platform/core/Connection.hpp"
#include "platform/display/Clip.hpp"

namespace llyfr::book {

class PageButton : public Clip {
public:
    PageButton();
    explicit PageButton(std::shared_ptr<const Timeline> timeline);
    ~PageButton() override;
    const char* kind() const override { return "PageButton"; }

    // Takes `mc` in as the button's only face: it leaves its former container and keeps its
    // own coordinates, now relative to the button. Null: logs "can't find a button movieclip"
    // and the button stays its own picture.
    virtual void set_the_mc(std::shared_ptr<DisplayObject> mc);
    // The wrapped object, or null while the button is its own picture.
    const std::shared_ptr<DisplayObject>& the_mc() const { return _the_mc; }

    // Appends one record to the action list.
    void setup_action(std::string action, std::string action_if = {});
    const ButtonActions& get_action() const { return action_array; }

    virtual void enableBtn() = 0;
    virtual void disableBtn();
    virtual void cleanUp() { disableBtn(); }
    // Is the button listening to touches?
    bool enabled() const { return _enabled; }

protected:
    // The clip whose frames show the button's state: the wrapped object when it is a clip,
    // the button itself while it has no face; null for a face that has no frames.
    Clip* face();
    // Shows a frame of the face and stops there; frames the face lacks are left alone.
    void show_face_frame(int frame);
    void raise_clicked();
    // Listens for `type` on the button; the handler's event never travels further.
    void listen(const char* type, std::function<void(Event&)> handler);
    // Listens for releases the same way, but a release that ends a drag claimed by its holder
    // (a swipe begun off the button) reaches the handler only when the press began on the
    // button: such a release belongs to the drag, wherever the finger left the glass.
    void listen_release(std::function<void(Event&)> handler);

    std::shared_ptr<DisplayObject> _the_mc;
    ButtonActions action_array;
    ConnectionSet _listeners;
    bool _enabled = false;
};

}  // namespace llyfr::book
