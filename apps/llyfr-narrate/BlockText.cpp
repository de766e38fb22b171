/*
 * Reduces a block's HTML to plain text and cuts that into words whose offsets count code points,
 * not bytes, the same unit in which the synthesiser's word events give their positions.
 */
#include "BlockText.hpp"

#include "platform/text/HtmlText.hpp"

namespace llyfr::narrate {

std::string plain_text(std::string_view html) {
    // The text field's own reading of the markup, so the words are the ones the player marks.
    return HtmlText::plain(HtmlText::parse(html).runs);
}

size_t code_points(std::string_view utf8) {
    size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::vector<BlockWord> block_words(std::string_view plain) {
    std::vector<BlockWord> words;
    BlockWord current;
    size_t cp = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(plain[i]);
        bool starts_code_point = (c & 0xC0) != 0x80;
        if (c == ' ') {
            current.end = cp;
            words.push_back(current);
            // The space belongs to no word, so the next one begins just past it: "a  b" gives
            // [0,1), the empty [2,2) and [3,4).
            current = BlockWord{{}, cp + 1, cp + 1};
        } else {
            current.text += char(c);
        }
        if (starts_code_point) ++cp;
    }
    // No space closes the last word, so it is added here; empty text therefore still gives one
    // empty word.
    current.end = cp;
    words.push_back(current);
    return words;
}

}  // namespace llyfr::narrate
