#include <gtest/gtest.h>

#include "book/text/HighlightStamps.hpp"

using namespace llyfr::book;

TEST(HighlightStamps, PlayerKeepsTheTimesInTheOrderWritten) {
    struct Case {
        const char* stamps;
        std::vector<long long> times;
    } cases[] = {
        {"Roedd:120,Dorrik:480,undefined:9552,", {120, 480, 9552}},
        // A word ending in a comma leaves an empty piece behind it.
        {"Helo,:464,undefined:900", {464, 900}},
        {"a:0,b:5,undefined:10", {5, 10}},
        // A word that reads as a number is taken for a time when it is larger than the one
        // before it, and a time is dropped when its own word reads as a larger number.
        {"a:100,12:150,undefined:300", {100, 150, 300}},
        {"a:100,200:150,undefined:300", {100, 200, 300}},
        {"line\nbreak: 300,undefined:400", {300, 400}},
        {"a:99.9,b:1e3,undefined:2000", {99, 1000, 2000}},
        {"", {}},
        {"undefined:0", {}},
    };
    for (auto& c : cases) EXPECT_EQ(stamp_array(c.stamps), c.times) << c.stamps;
    EXPECT_EQ(stamp_value(" 464 "), 464);
    EXPECT_EQ(stamp_value("99.9"), 99);
    EXPECT_EQ(stamp_value("1e3"), 1000);
    EXPECT_EQ(stamp_value("12abc"), 0);
    EXPECT_EQ(stamp_value("inf"), 0);
}

TEST(HighlightStamps, WordsRunFromSpaceToSpace) {
    using Span = std::optional<std::pair<size_t, size_t>>;
    struct Case {
        const char* text;
        std::vector<Span> words;  // then nothing
    } cases[] = {
        // The text's last character belongs to no word.
        {"ab cd", {Span{{0, 1}}, Span{{3, 3}}}},
        {"ab cd ", {Span{{0, 1}}, Span{{3, 4}}}},
        // Two spaces make an empty word (last before first).
        {"ab  cd", {Span{{0, 1}}, Span{{3, 2}}, Span{{4, 4}}}},
        // A leading space belongs to word 0.
        {" ab cd", {Span{{0, 2}}, Span{{4, 4}}}},
        // Letters of two bytes count once; a line break stays inside its word.
        {"ŵy\nhen da", {Span{{0, 5}}, Span{{7, 7}}}},
        {"x", {}},
        {"", {}},
    };
    for (auto& c : cases) {
        auto b = word_boundaries(split_characters(c.text));
        EXPECT_EQ(word_count(b), c.words.size()) << c.text;
        for (size_t k = 0; k < c.words.size(); ++k)
            EXPECT_EQ(word_span(b, k), c.words[k]) << c.text << " word " << k;
        EXPECT_EQ(word_span(b, c.words.size()), std::nullopt) << c.text;
    }
}

TEST(HighlightStamps, CheckSaysWhatAuthorsGotWrong) {
    struct Case {
        const char* stamps;
        std::optional<size_t> words;
        std::optional<double> sound_ms;
        const char* problem;  // empty: none
    } cases[] = {
        {"Mae:100,Dorrik,:400,undefined:900,", 2, 1000.0, ""},
        {"Mae:100,Dorrik:400,undefined:900", 3, std::nullopt, "3 times for 3 words"},
        {"Mae:100,Dorrik:400,undefined:1900", 2, 1000.0, "lies after the end of the narration"},
        {"Mae:400,Dorrik:100,undefined:900", std::nullopt, std::nullopt, "does not come after 400"},
        {"Mae:100,Dorrik:100,undefined:900", std::nullopt, std::nullopt, "does not come after 100"},
        {"Mae:0,undefined:900", std::nullopt, std::nullopt, "is 0"},
        {"Mae:100 Dorrik:400,undefined:900", std::nullopt, std::nullopt, "expected \",\" after the time 100"},
        {"Mae:100,Dorrik:x,undefined:900", std::nullopt, std::nullopt, "has no time"},
        {"Mae:100,undefined:900,extra", std::nullopt, std::nullopt, "has no \":\""},
        {"", std::nullopt, std::nullopt, "no word times"},
        {"Mae:100,2000:400,undefined:900", std::nullopt, std::nullopt, "a word reads as a number"},
    };
    for (auto& c : cases) {
        auto check = check_stamps(c.stamps, c.words, c.sound_ms);
        if (*c.problem == 0) {
            EXPECT_TRUE(check.problems.empty()) << c.stamps << ": " << check.problems.front().message;
            continue;
        }
        ASSERT_EQ(check.problems.size(), 1u) << c.stamps;
        EXPECT_NE(check.problems[0].message.find(c.problem), std::string::npos)
            << c.stamps << ": " << check.problems[0].message;
    }
    auto ok = check_stamps("Helo,:464,undefined:900");
    ASSERT_EQ(ok.items.size(), 2u);
    EXPECT_EQ(ok.items[0].word, "Helo,");
    EXPECT_EQ(ok.items[0].ms, 464);
}
