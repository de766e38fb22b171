/*
 * Turns the synthesiser's word events into one time per marked word, moves those times off silence
 * and writes them out as stamps. align_to_speech works in place on the list word_times returns,
 * and both end with a pass that keeps the times strictly rising. Words and times are matched by
 * index throughout, so the two lists must keep the same order.
 */
#include "WordTimes.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace llyfr::narrate {

std::vector<int> word_times(const std::vector<BlockWord>& words, const std::vector<WordEvent>& events,
                            int end_ms) {
    // -1 marks a word still without a time, because 0 can be a real event time.
    std::vector<int> times(words.size(), -1);
    // The binary search needs the words sorted by where they begin; the events may come in any
    // order of position.
    for (const WordEvent& e : events) {
        // The word this event falls in: the last one that begins at or before it.
        auto it = std::upper_bound(words.begin(), words.end(), e.position,
                                   [](size_t pos, const BlockWord& w) { return pos < w.begin; });
        if (it == words.begin()) continue;
        size_t w = size_t(std::distance(words.begin(), it)) - 1;
        // When several events fall in one word, the first of them sets its time.
        if (times[w] < 0) times[w] = e.ms;
    }
    // Spread the words without a time over the gap they stand in, by character position.
    for (size_t w = 0; w < times.size(); ++w) {
        if (times[w] >= 0) continue;
        size_t next = w;
        while (next < times.size() && times[next] < 0) ++next;
        // A gap at the start counts from 0 ms at position 0, one at the end runs to end_ms just
        // past the text. With neighbours at 100 ms, position 0, and 400 ms, position 12, a word at
        // position 4 gets 100 + 300 * 4 / 12 = 200.
        double from_t = w > 0 ? times[w - 1] : 0;
        double from_pos = w > 0 ? double(words[w - 1].begin) : 0;
        double to_t = next < times.size() ? times[next] : end_ms;
        double to_pos = next < times.size() ? double(words[next].begin) : double(words.back().end) + 1;
        for (size_t k = w; k < next; ++k) {
            if (to_t > from_t && to_pos > from_pos)
                times[k] =
                    int(from_t + (to_t - from_t) * (double(words[k].begin) - from_pos) / (to_pos - from_pos));
            else
                times[k] = int(from_t);
        }
        // The word at next already has its time, or is past the end, so the loop may step over it.
        w = next;
    }
    // Equal or falling times are pushed up by the least possible: 0, 0, 5 become 1, 2, 5.
    int previous = 0;
    for (int& t : times) {
        t = std::max(t, previous + 1);
        previous = t;
    }
    return times;
}

void align_to_speech(std::vector<int>& times, const std::vector<int16_t>& samples, int rate) {
    if (rate <= 0 || samples.empty()) return;
    const size_t win = size_t(rate) / 200;  // 5 ms
    std::vector<double> level;
    for (size_t i = 0; i + win <= samples.size(); i += win) {
        double e = 0;
        for (size_t k = 0; k < win; ++k) e += double(samples[i + k]) * samples[i + k];
        level.push_back(std::sqrt(e / double(win)));
    }
    double peak = 0;
    for (double l : level) peak = std::max(peak, l);
    // About 30 dB under the loudest moment: quiet consonants still count as sound.
    const double audible = peak * 0.03;
    // The search stops at the next word's window, so a word with no audible window keeps its time.
    // So does one that already starts in sound, which spares it rounding to 5 ms. A time of 203
    // starts at window 40; if sound begins at window 52, it becomes 260.
    for (size_t w = 0; w < times.size(); ++w) {
        size_t from = size_t(std::max(0, times[w])) / 5;
        size_t until = w + 1 < times.size() ? size_t(std::max(0, times[w + 1])) / 5 : level.size();
        until = std::min(until, level.size());
        size_t i = from;
        while (i < until && level[i] < audible) ++i;
        if (i < until && i > from) times[w] = int(i * 5);
    }
    int previous = 0;
    for (int& t : times) {
        t = std::max(t, previous + 1);
        previous = t;
    }
}

namespace {

// Only the start of the token decides, so "3rd" and "information" count as numbers as well.
bool reads_as_number(const std::string& token) {
    size_t i = 0;
    while (i < token.size() && std::isspace(static_cast<unsigned char>(token[i]))) ++i;
    if (i == token.size()) return false;
    char c = token[i];
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.') return true;
    std::string rest;
    for (size_t j = i; j < token.size(); ++j)
        rest += char(std::tolower(static_cast<unsigned char>(token[j])));
    return rest.starts_with("inf") || rest.starts_with("nan");
}

// Colons go before the pieces are tested, so "3:15" becomes "~315"; "10,000" becomes "~10,~000".
std::string label(const std::string& word) {
    std::string clean;
    for (char c : word) {
        if (c == ':') continue;
        clean += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    }
    // Every piece between commas is a token of its own for the reader.
    std::string out;
    size_t start = 0;
    for (;;) {
        size_t comma = clean.find(',', start);
        std::string piece =
            clean.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (reads_as_number(piece)) out += '~';
        out += piece;
        if (comma == std::string::npos) break;
        out += ',';
        start = comma + 1;
    }
    return out;
}

}  // namespace

std::string format_stamps(const std::vector<BlockWord>& words, const std::vector<int>& times, int end_ms) {
    std::string out;
    int last = 0;
    for (size_t i = 0; i < words.size() && i < times.size(); ++i) {
        out += label(words[i].text);
        out += ':';
        out += std::to_string(times[i]);
        out += ',';
        last = times[i];
    }
    // The closing entry carries the end of the reading: "Hi" at 1 and "3" at 400 with end_ms 400
    // give "Hi:1,~3:400,undefined:401".
    out += "undefined:";
    out += std::to_string(std::max(end_ms, last + 1));
    return out;
}

}  // namespace llyfr::narrate
