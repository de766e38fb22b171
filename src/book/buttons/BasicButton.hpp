#pragma once
// A press-and-release button: frame 2 of its face while pressed, frame 1 otherwise, and a
// ButtonClicked with its whole action list on every release over it (wherever the press
// began, unless the release ends a swipe begun elsewhere). Used for description buttons of type "basic" and
// for the yes and no buttons of the game and settings windows, which are library symbols and so their own
// picture.

#include "book/buttons/PageButton.hpp"
#include "platform/text/TextField.hpp"

namespace llyfr::book {

class BasicButton : public PageButton {
public:
    BasicButton() = default;
    explicit BasicButton(std::shared_ptr<const Timeline> timeline) : PageButton(std::move(timeline)) {}
    const char* kind() const override { return "BasicButton"; }

    void enableBtn() override;
    void disableBtn() override;

    // The labels the symbol's artwork places (the windows write their yes and no texts into
    // btn_txt); null when the picture has none.
    TextField* btn_txt() const { return dynamic_cast<TextField*>(child_by_name("btn_txt")); }
    TextField* right_txt() const { return dynamic_cast<TextField*>(child_by_name("right_txt")); }
};

}  // namespace llyfr::book
