#pragma once
// The story pages' text block as the library lays it out, for finding words on screenshots:
// its field is Andika 30 px, 940 x 80, multiline and wrapped, at (40, 12) inside the block.

#include <string>

#include "platform/text/TextField.hpp"

namespace llyfr::test {

inline constexpr double BLOCK_TEXT_X = 40, BLOCK_TEXT_Y = 12;

inline void lay_out_as_block(TextField& tf, const std::string& html) {
    TextFormat format;
    format.face = "Andika";
    format.size = 30;
    tf.set_format(format);
    tf.set_multiline(true);
    tf.set_word_wrap(true);
    tf.set_size(940, 80);
    tf.set_html_text(html);
}

}  // namespace llyfr::test
