#pragma once
// Word times of a narration and the words they mark. A page description writes a block's
// times as `highlight_stamps`: "word:ms" items separated by ",", the last item "undefined:ms"
// giving the end of the reading. The player keeps only the times; the words are for authors.
// The narration marks words by their place in the text field's plain text, never by their
// letters: a word runs from one space to the next.
//
// The description reader turns the attribute into the times the player goes by, once; llyfr-check
// reads the same attribute strictly and says what an author got wrong.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace llyfr::book {

// [SECTION] what the player keeps

// The times in milliseconds, in the order written: every ":" read as ",", the text cut at ",",
// and the value (stamp_value) of each piece kept that is above 0 and above the piece just
// before it (a word reads as 0, so every positive time after its word stays). A word that
// reads as a number larger than the time before it would be taken for a time; authors should
// avoid such words.
std::vector<long long> stamp_array(std::string_view highlight_stamps);

// The whole-number value of one piece: the number it reads as (spaces around it allowed,
// fractions cut toward zero), 0 for anything else (a word, an empty piece).
long long stamp_value(std::string_view piece);

// [SECTION] words as the narration marks them

// Characters of a plain text, one code point each.
std::vector<std::string> split_characters(std::string_view utf8);

// Boundaries of the words of a text given character by character: the first character, every
// space and the last character, in order (a character that is two of these counts once).
std::vector<size_t> word_boundaries(const std::vector<std::string>& chars);
// Number of words the narration can mark in the text: one fewer than its boundaries.
size_t word_count(const std::vector<size_t>& boundaries);
// First and last character of word `k` (both included), or nothing when there is no such
// word. Word k starts at boundary k (after it, unless it is the first character) and ends just
// before boundary k + 1, so the text's last character belongs to no word. An empty word (two
// spaces in a row) gives a last index below the first.
std::optional<std::pair<size_t, size_t>> word_span(const std::vector<size_t>& boundaries, size_t k);

// [SECTION] checking what authors wrote

struct StampItem {
    std::string word;
    long long ms = 0;
};

struct StampProblem {
    // 0-based item the problem is about (the item count for problems of the whole list).
    size_t item = 0;
    std::string message;
};

struct StampCheck {
    std::vector<StampItem> items;
    std::vector<StampProblem> problems;
};

// Reads "word:ms,word:ms,...": a word is any text without ":" (commas and line breaks
// included), the time a whole number of milliseconds; a "," may end the list. Reports what
// does not read, times that do not rise, and, when `words` is given, a count of times that is
// not one per word plus the end; when `sound_ms` is given, an end beyond the sound's length.
StampCheck check_stamps(std::string_view highlight_stamps, std::optional<size_t> words = std::nullopt,
                        std::optional<double> sound_ms = std::nullopt);

}  // namespace llyfr::book
