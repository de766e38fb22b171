// A paced narration reads at the words a second asked for, also below the synthesiser's
// slowest rate, and its word times still rise inside the sound.

#include <gtest/gtest.h>

#include "BlockText.hpp"
#include "Narration.hpp"
#include "Speaker.hpp"

using namespace llyfr::narrate;

TEST(NarrationPace, ReadsAtThePaceAskedFor) {
    Speaker speaker;
    ASSERT_TRUE(speaker.ok());
    struct Case {
        const char* lang;
        const char* text;
        double pace;
    } cases[] = {
        {"en", "He hides the first bone in his kennel.", 2.0},
        {"cy", "Mae gan Dorrik ddeg asgwrn. Mae e eisiau eu cuddio nhw i gyd!", 2.0},
        {"en", "This is Dorrik.", 3.0},
        // Slower than the slowest rate: the pauses between words make up the rest.
        {"cy", "Dyma Dorrik. Ci bach brown yw e.", 0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " at " + std::to_string(c.pace) + ": " + c.text);
        std::vector<BlockWord> words = block_words(c.text);
        Voice voice;
        voice.name = c.lang;
        std::string error;
        Narration n = narrate(speaker, c.text, words, voice, c.pace, error);
        ASSERT_EQ(error, "");
        ASSERT_EQ(n.times.size(), words.size());
        EXPECT_NEAR(words_per_second(n.times, n.end_ms), c.pace, PACE_TOLERANCE);
        for (size_t w = 1; w < n.times.size(); ++w) EXPECT_GT(n.times[w], n.times[w - 1]);
        EXPECT_GT(n.end_ms, n.times.back());
        EXPECT_LE(n.end_ms, n.length_ms);
    }
}
