#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BlockText.hpp"
#include "WordTimes.hpp"

using namespace llyfr::narrate;

namespace {

// The player's reading of highlight_stamps: colons become commas, the text is cut at commas,
// and a token is kept when it reads as a number above 0 and above the token before it.
std::vector<int> player_times(const std::string& stamps) {
    std::string s = stamps;
    for (char& c : s)
        if (c == ':') c = ',';
    std::vector<int> kept;
    double previous = 0;
    size_t start = 0;
    for (;;) {
        size_t comma = s.find(',', start);
        std::string token = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        char* end = nullptr;
        double v = std::strtod(token.c_str(), &end);
        if (token.empty() || end == token.c_str()) v = 0;
        if (v > 0 && v > previous) kept.push_back(int(v));
        previous = v;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return kept;
}

std::vector<std::string> texts(const std::vector<BlockWord>& words) {
    std::vector<std::string> r;
    for (auto& w : words) r.push_back(w.text);
    return r;
}

}  // namespace

TEST(BlockText, WordsAreTheSpaceSeparatedPiecesOfThePlainText) {
    struct Case {
        const char* html;
        std::vector<std::string> words;
    } cases[] = {
        {"Dyma Dorrik.", {"Dyma", "Dorrik."}},
        {"Dyma Dorrik.<br>Ci bach", {"Dyma", "Dorrik.\nCi", "bach"}},  // no space: one word
        {"Dyma Dorrik. <br>Ci", {"Dyma", "Dorrik.", "\nCi"}},
        {"<b>Mae'r</b> <font color=\"#ff0000\">fuwch</font> &amp; &quot;M&#373;!&quot;",
         {"Mae'r", "fuwch", "&", "\"Mŵ!\""}},
        {"a  b", {"a", "", "b"}},  // the player counts the empty word too
        {"<p>un</p><p>dau tri</p>", {"un\ndau", "tri"}},
    };
    for (const Case& c : cases) EXPECT_EQ(texts(block_words(plain_text(c.html))), c.words) << c.html;
}

TEST(BlockText, OffsetsCountCodePoints) {
    auto words = block_words("y dŵr mawr");
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[1].begin, 2u);
    EXPECT_EQ(words[1].end, 5u);
    EXPECT_EQ(words[2].begin, 6u);
}

TEST(WordTimes, EachWordTakesTheFirstEventInsideIt) {
    // "Dyma Dorrik.\nCi bach": the synthesiser sees "Ci" as a word of its own.
    auto words = block_words("Dyma Dorrik.\nCi bach");
    std::vector<WordEvent> events = {{0, 0}, {5, 276}, {13, 1316}, {16, 1591}};
    EXPECT_EQ(word_times(words, events), (std::vector<int>{1, 276, 1591}));
}

TEST(WordTimes, WordsWithoutEventsShareTheGapTheyStandIn) {
    struct Case {
        const char* plain;
        std::vector<WordEvent> events;
        int end;
        std::vector<int> times;
    } cases[] = {
        // "the" folded into "in": it comes between "in" and "house" by its place.
        {"in the house.", {{0, 480}, {7, 760}}, 1200, {480, 600, 760}},
        {"Hop \u2014 hop", {{0, 120}, {6, 900}}, 1300, {120, 640, 900}},
        // Trailing words without events run on to the end of the speech.
        {"un dau tri", {{0, 100}}, 1000, {100, 345, 672}},
        // Without an end, they follow the word before.
        {"a b", {}, 0, {1, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(word_times(block_words(c.plain), c.events, c.end), c.times) << c.plain;
}

TEST(WordTimes, StampsReadBackAsOneTimePerWordAndTheEnd) {
    struct Case {
        const char* plain;
        std::vector<int> times;
        int end;
    } cases[] = {
        {"Dyma Dorrik.", {1, 276}, 900},
        {"Mae 10 asgwrn, 3ydd", {5, 200, 400, 700}, 1000},  // numbers and a comma inside words
        {"amser: 12:30 heddiw", {50, 300, 800}, 1200},      // colons inside words
        {"10 ci", {1, 400}, 800},                           // a leading number
        {"Infinity nan", {40, 300}, 500},
        {"Dorrik.\nCi", {10}, 5},  // the end lies before the last word
    };
    for (const Case& c : cases) {
        auto words = block_words(c.plain);
        std::string stamps = format_stamps(words, c.times, c.end);
        std::vector<int> expected = c.times;
        expected.push_back(std::max(c.end, c.times.back() + 1));
        EXPECT_EQ(player_times(stamps), expected) << stamps;
        EXPECT_TRUE(stamps.rfind(",undefined:") != std::string::npos) << stamps;
        EXPECT_EQ(stamps.find('\n'), std::string::npos) << stamps;
    }
}

TEST(WordTimes, TimesOnSilenceMoveToWhereTheWordIsHeard) {
    const int rate = 22050;
    std::vector<int16_t> pcm(size_t(rate * 0.6), 0);
    auto tone = [&](double from, double to) {
        for (size_t i = size_t(from * rate); i < size_t(to * rate); ++i)
            pcm[i] = int16_t(8000 * ((i / 20) % 2 ? 1 : -1));
    };
    tone(0.100, 0.300);
    tone(0.400, 0.600);
    // The second word's event lies in the pause; the third already falls on sound.
    std::vector<int> times = {1, 320, 450};
    align_to_speech(times, pcm, rate);
    EXPECT_EQ(times, (std::vector<int>{100, 400, 450}));
}
