#pragma once
// The words of a text block as the player marks them: the block's HTML reduced to the plain
// text its text field shows, cut at every space. A line break without a space beside it stays
// inside its word, and two spaces in a row make an empty word, because the player counts
// words the same way.

#include <string>
#include <string_view>
#include <vector>

namespace llyfr::narrate {

struct BlockWord {
    std::string text;  // UTF-8, may hold "\n"
    // Code point offsets into the plain text: [begin, end).
    size_t begin = 0;
    size_t end = 0;
};

// Tags dropped, entities decoded, <br> a line break, paragraphs separated by one line break.
std::string plain_text(std::string_view html);

std::vector<BlockWord> block_words(std::string_view plain);

// Number of code points of UTF-8 text (invalid bytes count one each).
size_t code_points(std::string_view utf8);

}  // namespace llyfr::narrate
