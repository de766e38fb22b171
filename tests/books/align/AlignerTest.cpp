// Word times of stand-in recordings (other synthesised voices, whose word starts are known)
// against their truth: plain readings, a reading with an extra word before the text, and one
// that leaves a word out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Aligner.hpp"
#include "BlockText.hpp"
#include "StandIn.hpp"

using namespace llyfr;
using namespace llyfr::align;

namespace {

// The goals for a clean recording, in milliseconds.
constexpr double MEDIAN_GOAL = 30, P95_GOAL = 80;

narrate::Voice voice(const char* name, int rate, int pitch) {
    narrate::Voice v;
    v.name = name;
    v.rate = rate;
    v.pitch = pitch;
    return v;
}

// Interpolates between the two sorted values around rank p * (n - 1). For 10, 20, 30, 40 and p =
// 0.5 the rank is 1.5 and the result 25; for p = 0.95 the rank is 2.85 and the result 38.5. The
// vector is taken by value, so the caller's order stays as it was. It must not be empty, since the
// size less one would wrap round.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    double x = p * double(v.size() - 1);
    size_t a = size_t(x), b = std::min(v.size() - 1, a + 1);
    return v[a] + (v[b] - v[a]) * (x - double(a));
}

// A text made ready for aligning. The index of a word in `words` is also its index in an
// alignment's times and doubtful flags.
struct Block {
    std::string plain;
    std::vector<narrate::BlockWord> words;
    Reference reference;
};

Block block(narrate::Speaker& speaker, const std::string& lang, const std::string& text) {
    Block b;
    b.plain = narrate::plain_text(text);
    b.words = narrate::block_words(b.plain);
    Result<Reference> r = synthesise_reference(speaker, b.plain, b.words, voice(lang.c_str(), 140, 50));
    EXPECT_TRUE(r.ok()) << r.error();
    if (r) b.reference = std::move(*r);
    return b;
}

// ASSERT works only in functions that return nothing, so a failure is recorded with EXPECT and an
// empty recording goes back to the caller.
StandIn stand_in(narrate::Speaker& speaker, const std::string& plain, const narrate::Voice& v, int lead,
                 int tail) {
    Result<StandIn> s = make_stand_in(speaker, plain, v, lead, tail);
    EXPECT_TRUE(s.ok()) << s.error();
    return s ? std::move(*s) : StandIn{};
}

// For recordings that should align. The test of refusals calls align_recording itself, because
// here a refusal counts as a failure.
Alignment aligned(const Block& b, const Mono& recording) {
    Result<Alignment> a = align_recording(b.reference, recording);
    EXPECT_TRUE(a.ok()) << a.error();
    return a ? std::move(*a) : Alignment{};
}

// Times must rise strictly, so 300, 300 fails, and the first must be above 0. The list must not be
// empty, because its last element is read at the end; callers check its size against the words
// first.
void expect_rising(const std::vector<int>& times, int end_ms) {
    for (size_t k = 0; k < times.size(); ++k) {
        EXPECT_GT(times[k], k ? times[k - 1] : 0) << "word " << k;
    }
    EXPECT_GT(end_ms, times.back());
}

}  // namespace

TEST(Aligner, StandInsOfEachLanguageMeetTheCleanGoals) {
    narrate::Speaker speaker;
    struct Case {
        const char* lang;
        const char* text;
        narrate::Voice voice;
        int lead, tail;
    } cases[] = {
        {"cy", "Dyma Dorrik. Ci bach brown yw e.", voice("cy+f2", 125, 70), 300, 900},
        {"cy", "Mae gan Dorrik ddeg asgwrn. Mae e eisiau eu cuddio nhw i gyd!", voice("cy+m3", 185, 35), 1400,
         400},
        {"cy", "Mae'r ieir yn clwcian yn yr iard. <b>Clwc, clwc!</b>", voice("cy+klatt2", 160, 60), 800,
         1500},
        {"en", "This is Dorrik. He is a little brown dog.", voice("en-us+f2", 190, 75), 500, 300},
        {"en", "Dorrik has ten bones. He wants to hide them all!", voice("en-gb-scotland+m3", 120, 40), 1200,
         700},
        {"en", "He hides the first bone in his kennel.", voice("en-gb-x-rp+f4", 150, 65), 350, 1300},
    };
    for (const char* lang : {"cy", "en"}) {
        // Gathered over all the recordings of one language, so good results in one language cannot
        // hide poor ones in the other.
        std::vector<double> errors;
        for (const Case& c : cases) {
            if (std::string(c.lang) != lang) continue;
            Block b = block(speaker, lang, c.text);
            StandIn s = stand_in(speaker, b.plain, c.voice, c.lead, c.tail);
            Alignment a = aligned(b, s.signal);
            // Stops the test before the loop below could index past the end of the times.
            ASSERT_EQ(a.times.size(), b.words.size()) << c.text;
            expect_rising(a.times, a.end_ms);
            EXPECT_LE(a.end_ms, int(s.signal.length_ms())) << c.text;
            for (size_t k = 0; k < b.words.size(); ++k) {
                errors.push_back(std::abs(a.times[k] - s.truth_ms[k]));
                EXPECT_FALSE(a.doubtful[k]) << c.text << ": " << b.words[k].text;
            }
        }
        // The goals hold for the errors as a whole: a single word may be more than 80 ms out as
        // long as the 95th percentile is not.
        EXPECT_LE(percentile(errors, 0.5), MEDIAN_GOAL) << lang;
        EXPECT_LE(percentile(errors, 0.95), P95_GOAL) << lang;
    }
}

TEST(Aligner, AnExtraWordBeforeTheTextIsUnmatchedAndMovesNoWord) {
    narrate::Speaker speaker;
    struct Case {
        const char* lang;
        const char* extra;
        const char* text;
        narrate::Voice voice;
    } cases[] = {
        {"cy", "Wel,", "Mae gan Dorrik ddeg asgwrn. Mae e eisiau eu cuddio nhw i gyd!",
         voice("cy+m3", 160, 60)},
        {"en", "Well,", "Dorrik has ten bones. He wants to hide them all!", voice("en-us+f2", 160, 60)},
    };
    for (const Case& c : cases) {
        Block b = block(speaker, c.lang, c.text);
        // The extra word is spoken on its own and joined in front, so the text after it is the
        // same speech as without it and the gap between them is set here.
        StandIn extra = stand_in(speaker, c.extra, c.voice, 600, 0);
        StandIn said = join(extra, 300, stand_in(speaker, b.plain, c.voice, 0, 500));
        // The joined truth begins with the extra word. Without its first entry, index k means the
        // same word here as in the block.
        const std::vector<int> truth(said.truth_ms.begin() + 1, said.truth_ms.end());
        Alignment a = aligned(b, said.signal);
        ASSERT_EQ(a.times.size(), truth.size());
        expect_rising(a.times, a.end_ms);
        for (size_t k = 0; k < truth.size(); ++k) {
            // Stricter than the clean goals: here each word must lie within 80 ms.
            EXPECT_LE(std::abs(a.times[k] - truth[k]), P95_GOAL) << c.lang << ": " << b.words[k].text;
            EXPECT_FALSE(a.doubtful[k]) << c.lang << ": " << b.words[k].text;
        }
        // The extra word is told as speech that no word took, before the first word.
        ASSERT_EQ(a.unmatched.size(), 1u) << c.lang;
        // The span must start at most 40 ms after the extra word does, cover more than its first
        // 100 ms and stop before the text. With the extra word at 600 ms and the text at 1200 ms,
        // it may begin no later than 640 and must end between 700 and 1200.
        EXPECT_LE(a.unmatched[0].begin_ms, said.truth_ms[0] + 40) << c.lang;
        EXPECT_GT(a.unmatched[0].end_ms, said.truth_ms[0] + 100) << c.lang;
        EXPECT_LT(a.unmatched[0].end_ms, truth[0]) << c.lang;
    }
}

TEST(Aligner, AWordLeftOutIsDoubtfulAndKeepsItsPlaceBetweenItsNeighbours) {
    narrate::Speaker speaker;
    struct Case {
        const char* lang;
        const char* text;
        // Counted from 0. With the text split at spaces, 4 is "asgwrn." and 3 is "bones.", each
        // the last word of its first sentence.
        size_t left_out;
        narrate::Voice voice;
    } cases[] = {
        {"cy", "Mae gan Dorrik ddeg asgwrn. Mae e eisiau eu cuddio nhw i gyd!", 4, voice("cy+f2", 150, 55)},
        {"en", "Dorrik has ten bones. He wants to hide them all!", 3, voice("en-gb-x-rp+m2", 150, 45)},
    };
    for (const Case& c : cases) {
        Block b = block(speaker, c.lang, c.text);
        // The recording is spoken from the words without the one left out, while the reference
        // still holds them all.
        std::string said_text;
        for (size_t k = 0; k < b.words.size(); ++k)
            if (k != c.left_out) said_text += (said_text.empty() ? "" : " ") + b.words[k].text;
        StandIn said = stand_in(speaker, said_text, c.voice, 700, 700);
        Alignment a = aligned(b, said.signal);
        ASSERT_EQ(a.times.size(), b.words.size());
        // The missing word gets a time too, and it must fall between those of its neighbours; only
        // its doubtful flag tells it apart.
        expect_rising(a.times, a.end_ms);
        // k counts the words of the text and j those spoken. j stands still at the missing word,
        // so with word 3 left out, word 4 is compared with spoken word 3.
        for (size_t k = 0, j = 0; k < b.words.size(); ++k) {
            if (k == c.left_out) {
                EXPECT_TRUE(a.doubtful[k]) << c.lang << ": " << b.words[k].text;
                continue;
            }
            EXPECT_LE(std::abs(a.times[k] - said.truth_ms[j++]), P95_GOAL)
                << c.lang << ": " << b.words[k].text;
            EXPECT_FALSE(a.doubtful[k]) << c.lang << ": " << b.words[k].text;
        }
    }
}

TEST(Aligner, RecordingsThatCannotBeTheTextAreRefused) {
    narrate::Speaker speaker;
    Block b = block(speaker, "en", "This is Dorrik.");
    Mono silence{std::vector<float>(22050 * 2, 0.0f), 22050};
    Result<Alignment> quiet = align_recording(b.reference, silence);
    ASSERT_FALSE(quiet.ok());
    // Each refusal is known by a piece of its message, so one given for the wrong reason fails the
    // test.
    EXPECT_NE(quiet.error().find("no speech"), std::string::npos) << quiet.error();

    // Far more speech than three words could take.
    StandIn story =
        stand_in(speaker,
                 "Dorrik has ten bones. He wants to hide them all! He hides the first bone in his "
                 "kennel. The garden is full of flowers, and the sun is warm on his back.",
                 voice("en+m3", 140, 50), 300, 300);
    Result<Alignment> long_one = align_recording(b.reference, story.signal);
    ASSERT_FALSE(long_one.ok());
    EXPECT_NE(long_one.error().find("times what the text takes"), std::string::npos) << long_one.error();
}
