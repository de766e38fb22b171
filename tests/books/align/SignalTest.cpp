// The aligner's signal steps on small made signals: levels, sound and its onsets.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "Signal.hpp"

using namespace llyfr::align;

namespace {

// `seconds` of a floor (silence, or noise at `noise_db` of full scale) with a 440 Hz tone of
// -12 dB from `from_ms` to `to_ms`.
Mono burst(int rate, double seconds, int from_ms, int to_ms, double noise_db) {
    Mono m;
    m.rate = rate;
    m.samples.resize(size_t(seconds * rate));
    std::mt19937 random(7);
    // The level becomes a standard deviation, a factor of ten for each 20 dB: -60 dB gives 0.001.
    std::normal_distribution<float> noise(0.0f, float(std::pow(10.0, noise_db / 20.0)));
    for (size_t i = 0; i < m.samples.size(); ++i) {
        double t = double(i) / rate;
        // At -200 dB or below the floor is exact zeros, not very faint noise; the cases with -300
        // rely on this.
        float v = noise_db > -200 ? noise(random) : 0.0f;
        // The end is not included, so equal times give no tone at all.
        if (t * 1000 >= from_ms && t * 1000 < to_ms)
            v += float(0.25 * std::sin(2 * std::numbers::pi * 440 * t));
        m.samples[i] = v;
    }
    return m;
}

}  // namespace

TEST(Signal, AToneBurstsOnsetAndSpanAreFoundWithinOneHop) {
    struct Case {
        int rate;
        int from_ms, to_ms;
        double noise_db;
    } cases[] = {
        {22050, 137, 620, -300},  {44100, 503, 900, -300}, {16000, 250, 1400, -60},
        {48000, 1003, 1290, -50}, {8000, 40, 400, -55},
    };
    for (const Case& c : cases) {
        Mono m = burst(c.rate, 1.6, c.from_ms, c.to_ms, c.noise_db);
        std::vector<float> levels = level_db(m);
        // The threshold comes from the recording's own levels, so the same steps must work over
        // pure silence and over noise.
        float threshold = sound_threshold_db(levels);
        std::vector<int> onsets = sound_onsets(levels, threshold);
        // Noise must not add an onset of its own, and the check also guards the index below.
        ASSERT_EQ(onsets.size(), 1u) << c.rate << " Hz, burst at " << c.from_ms;
        EXPECT_NEAR(onsets[0], c.from_ms, LEVEL_HOP_MS) << c.rate << " Hz";
        Span span = sound_span(levels, threshold);
        EXPECT_NEAR(span.begin_ms, c.from_ms, LEVEL_HOP_MS) << c.rate << " Hz";
        EXPECT_NEAR(span.end_ms, c.to_ms, LEVEL_HOP_MS) << c.rate << " Hz";
    }
}

TEST(Signal, SilenceHasNoSpanAndNoOnsets) {
    // An empty burst over a silent floor: every sample is zero.
    Mono m = burst(22050, 1.0, 0, 0, -300);
    std::vector<float> levels = level_db(m);
    EXPECT_TRUE(sound_span(levels, sound_threshold_db(levels)).empty());
    EXPECT_TRUE(sound_onsets(levels, sound_threshold_db(levels)).empty());
}

TEST(Signal, AWordStartMovesOnlyToAnOnsetWithinReach) {
    // The reach of 40 is inclusive: 140 moves to 100, but 141 stays. Onsets pull from both sides,
    // as 60 moves up to 100. At 530 both 500 and 560 are 30 away and the earlier wins; at 531 the
    // later is nearer. 300 has none in reach and is returned as it is.
    const std::vector<int> onsets = {100, 500, 560};
    struct Case {
        int ms, expected;
    } cases[] = {{140, 100}, {141, 141}, {60, 100}, {530, 500}, {531, 560}, {300, 300}};
    for (const Case& c : cases) EXPECT_EQ(nearest_onset(onsets, c.ms, 40), c.expected) << c.ms;
}
