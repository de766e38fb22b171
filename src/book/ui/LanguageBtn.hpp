#pragma once
// The settings screen's language switch: English on the left, Welsh on the right, with the
// fixed labels "EN" and "CY" whatever the language of the screen.

#include "book/buttons/SwitchButton.hpp"

namespace llyfr::book {

class LanguageBtn : public SwitchButton {
public:
    static constexpr const char* KIND = "LanguageBtn";
    static constexpr const char* LEFT_LABEL = "EN";
    static constexpr const char* RIGHT_LABEL = "CY";

    explicit LanguageBtn(std::shared_ptr<const Timeline> timeline);
    const char* kind() const override { return KIND; }
};

}  // namespace llyfr::book
