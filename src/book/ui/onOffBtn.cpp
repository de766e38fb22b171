/*
 * Puts the caller's two texts on the switch, skipping a side without a text field.
 */
#include "book/ui/onOffBtn.hpp"

namespace llyfr::book {

void onOffBtn::set_labels(const std::string& off, const std::string& on) {
    if (TextField* left = btn_txt_left()) left->set_text(off);
    if (TextField* right = btn_txt_right()) right->set_text(on);
}

}  // namespace llyfr::book
