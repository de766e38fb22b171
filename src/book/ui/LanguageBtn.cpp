/*
 * Writes the two fixed labels once, at construction, into whichever of the switch's text fields
 * exist.
 */
#include "book/ui/LanguageBtn.hpp"

namespace llyfr::book {

LanguageBtn::LanguageBtn(std::shared_ptr<const Timeline> timeline) : SwitchButton(std::move(timeline)) {
    if (TextField* left = btn_txt_left()) left->set_text(LEFT_LABEL);
    if (TextField* right = btn_txt_right()) right->set_text(RIGHT_LABEL);
}

}  // namespace llyfr::book
