#pragma once
// A description button of type "movieclip": its face becomes a solid area that swallows
// touches and does nothing else. Its action list is kept but never sent anywhere.

#include "book/buttons/PageButton.hpp"

namespace llyfr::book {

class EmptyButton : public PageButton {
public:
    EmptyButton() = default;
    const char* kind() const override { return "EmptyButton"; }

    void enableBtn() override;
};

}  // namespace llyfr::book
