#pragma once
// An off/on switch of the settings screen (narration, word marking, "read to me"): off on the
// left, on on the right, labelled from the language file's `off_btn` and `on_btn`.

#include <string>

#include "book/buttons/SwitchButton.hpp"

namespace llyfr::book {

class onOffBtn : public SwitchButton {
public:
    static constexpr const char* KIND = "onOffBtn";

    explicit onOffBtn(std::shared_ptr<const Timeline> timeline) : SwitchButton(std::move(timeline)) {}
    const char* kind() const override { return KIND; }

    // The language file's keys of the two labels.
    static constexpr const char* OFF_KEY = "off_btn";
    static constexpr const char* ON_KEY = "on_btn";

    void set_labels(const std::string& off, const std::string& on);
};

}  // namespace llyfr::book
