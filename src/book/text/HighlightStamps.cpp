/*
 * Reads the word times of a narration, such as "Un:100,dau:450,:900", and finds the words in a
 * text that they belong to. stamp_array() reads loosely, taking what lies between commas and
 * colons as possible times; check_stamps() reads strictly as word and time pairs, then compares
 * its result with stamp_array(). For the text, split_characters() feeds word_boundaries(), whose
 * list word_count() and word_span() take. Nothing is kept between calls.
 */
#include "book/text/HighlightStamps.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/core/Utf8.hpp"

namespace llyfr::book {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// A decimal number: sign, digits with an optional fraction, an optional exponent.
bool reads_as_number(std::string_view s) {
    size_t i = 0;
    auto digits = [&] {
        size_t start = i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        return i - start;
    };
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t whole = digits();
    size_t frac = 0;
    if (i < s.size() && s[i] == '.') {
        ++i;
        frac = digits();
    }
    // A digit is needed on at least one side of the point: "5." and ".5" pass, "." and "+" do not.
    if (whole + frac == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    // The whole piece must be used up. strtod() alone would read "12ab" as 12 and also accept
    // "inf" or "0x10".
    return i == s.size();
}

}  // namespace

// A piece that is no number counts as 0, and a fraction is cut towards zero: " 250.9 " gives 250.
long long stamp_value(std::string_view piece) {
    std::string_view t = trimmed(piece);
    if (!reads_as_number(t)) return 0;
    double v = std::strtod(std::string(t).c_str(), nullptr);
    if (!std::isfinite(v))
        return v > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
    v = std::trunc(v);
    // The limit lies just under the largest long long, about 9.223e18; casting a larger double
    // would be undefined.
    if (v >= 9.2e18) return std::numeric_limits<long long>::max();
    if (v <= -9.2e18) return std::numeric_limits<long long>::min();
    return static_cast<long long>(v);
}

std::vector<long long> stamp_array(std::string_view highlight_stamps) {
    std::vector<long long> times;
    long long before = 0;
    size_t start = 0;
    // Running to size() itself closes the last piece, which has no separator after it.
    for (size_t i = 0; i <= highlight_stamps.size(); ++i) {
        if (i < highlight_stamps.size() && highlight_stamps[i] != ',' && highlight_stamps[i] != ':') continue;
        std::string_view piece = highlight_stamps.substr(start, i - start);
        long long v = stamp_value(piece);
        // The comparison is with the piece just before, word or time. In "a:500,b:300" the word b
        // resets it to 0, so both times are kept; "500:300" keeps only 500.
        if (v > 0 && v > before) times.push_back(v);
        before = v;
        start = i + 1;
    }
    return times;
}

std::vector<std::string> split_characters(std::string_view utf8) {
    std::vector<std::string> chars;
    size_t pos = 0;
    while (pos < utf8.size()) {
        size_t from = pos;
        utf8::decode(utf8, pos);
        chars.emplace_back(utf8.substr(from, pos - from));
    }
    return chars;
}

// Boundaries are the first index, each space and the last index: "Un dau " gives 0, 2 and 6, hence
// two words, at 0 to 1 and 3 to 5.
std::vector<size_t> word_boundaries(const std::vector<std::string>& chars) {
    std::vector<size_t> b;
    for (size_t i = 0; i < chars.size(); ++i)
        if (i == 0 || chars[i] == " " || i + 1 == chars.size()) b.push_back(i);
    return b;
}

size_t word_count(const std::vector<size_t>& boundaries) {
    // The empty case is apart because 0 - 1 would wrap to a huge unsigned number.
    return boundaries.empty() ? 0 : boundaries.size() - 1;
}

std::optional<std::pair<size_t, size_t>> word_span(const std::vector<size_t>& boundaries, size_t k) {
    if (k + 1 >= boundaries.size()) return std::nullopt;
    // Index 0 belongs to the first word, while a later boundary is the space before its word and
    // is skipped.
    size_t first = boundaries[k] == 0 ? 0 : boundaries[k] + 1;
    // An empty word ends before it starts; its last index is then first - 1.
    size_t last = boundaries[k + 1] - 1;
    return std::pair{first, last};
}

// [SECTION] checking

StampCheck check_stamps(std::string_view s, std::optional<size_t> words, std::optional<double> sound_ms) {
    // A fault in the syntax ends the reading at once, since the place of the next item is then
    // unknown; the checks on values further down gather their problems together.
    StampCheck out;
    auto problem = [&](size_t item, std::string message) {
        out.problems.push_back({item, std::move(message)});
    };

    size_t pos = 0;
    while (pos < s.size()) {
        const size_t item = out.items.size();
        size_t colon = s.find(':', pos);
        if (colon == std::string_view::npos) {
            if (!trimmed(s.substr(pos)).empty())
                problem(item, "item " + std::to_string(item + 1) + " \"" +
                                  std::string(trimmed(s.substr(pos))) + "\" has no \":\" and time");
            break;
        }
        std::string word(s.substr(pos, colon - pos));
        size_t i = colon + 1;
        while (i < s.size() && is_blank(s[i])) ++i;
        size_t digits_at = i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        if (i == digits_at) {
            problem(item, "item " + std::to_string(item + 1) + " (\"" + word +
                              "\") has no time in milliseconds after \":\"");
            break;
        }
        std::string_view digits = s.substr(digits_at, i - digits_at);
        // Up to 15 digits fit a long long; longer runs take the maximum, so stoll() cannot throw.
        long long ms =
            digits.size() > 15 ? std::numeric_limits<long long>::max() : std::stoll(std::string(digits));
        out.items.push_back({std::move(word), ms});
        while (i < s.size() && is_blank(s[i])) ++i;
        if (i < s.size() && s[i] != ',') {
            problem(item, "item " + std::to_string(item + 1) + ": expected \",\" after the time " +
                              std::string(digits));
            break;
        }
        // Steps over the comma, or past the end after the last item, which ends the loop.
        pos = i + 1;
    }
    if (!out.problems.empty()) return out;
    if (out.items.empty()) {
        problem(0, "no word times");
        return out;
    }

    for (size_t k = 0; k < out.items.size(); ++k) {
        const auto& it = out.items[k];
        if (it.ms <= 0)
            problem(k, "time of \"" + it.word + "\" is 0; the player never marks a word at 0 ms");
        else if (k > 0 && it.ms <= out.items[k - 1].ms)
            problem(k, "time " + std::to_string(it.ms) + " of \"" + it.word + "\" does not come after " +
                           std::to_string(out.items[k - 1].ms));
    }
    // The player reads the text loosely; make sure it finds exactly these times.
    if (out.problems.empty()) {
        // "7:300" is one item here, but stamp_array() finds 7 and 300, so the word is reported as
        // reading like a number.
        auto kept = stamp_array(s);
        bool same = kept.size() == out.items.size();
        for (size_t k = 0; same && k < kept.size(); ++k) same = kept[k] == out.items[k].ms;
        if (!same)
            problem(out.items.size(), "the player reads " + std::to_string(kept.size()) +
                                          " times here, not " + std::to_string(out.items.size()) +
                                          ": a word reads as a number");
    }
    // Two words need three times, the last marking the end.
    if (words && out.items.size() != *words + 1)
        problem(out.items.size(), std::to_string(out.items.size()) + " times for " + std::to_string(*words) +
                                      " words; want one per word and the end");
    if (sound_ms && out.items.back().ms > *sound_ms)
        problem(out.items.size() - 1, "the end " + std::to_string(out.items.back().ms) +
                                          " ms lies after the end of the narration (" +
                                          std::to_string(static_cast<long long>(std::floor(*sound_ms))) +
                                          " ms)");
    return out;
}

}  // namespace llyfr::book
