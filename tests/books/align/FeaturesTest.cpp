// Cepstral features that do not depend on the rate a sound was recorded at.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "Features.hpp"

using namespace llyfr::align;

namespace {

// Vowel-like sounds in turn, 150 ms each: harmonics of 140 Hz shaped by two formants.
Mono vowels(int rate, const std::vector<std::pair<double, double>>& formants) {
    Mono m;
    m.rate = rate;
    // Cut down to whole samples: 3307 at 22050 Hz, where 150 ms would be 3307.5. The total is a
    // multiple of this, so the index into the formants stays in range.
    const size_t each = size_t(0.15 * rate);
    m.samples.resize(each * formants.size());
    for (size_t i = 0; i < m.samples.size(); ++i) {
        auto [f1, f2] = formants[i / each];
        double t = double(i) / rate, v = 0;
        // Stops at the 24th harmonic, 3360 Hz. That is below half of the lowest rate used, 8000
        // Hz, so every rate carries the same sound without aliasing.
        for (int h = 1; 140.0 * h < 3500; ++h) {
            double f = 140.0 * h;
            double gain =
                std::exp(-std::pow((f - f1) / 150, 2)) + 0.6 * std::exp(-std::pow((f - f2) / 200, 2));
            v += 0.1 * gain * std::sin(2 * std::numbers::pi * f * t);
        }
        m.samples[i] = float(v);
    }
    return m;
}

}  // namespace

TEST(Features, EachFrameAtAnotherRateIsNearestToItsOwnSound) {
    const std::vector<std::pair<double, double>> sounds = {{700, 1200}, {300, 2300}, {350, 800},
                                                           {500, 1800}, {650, 1000}, {280, 1600}};
    FeatureOptions options;
    options.high_hz = 3800;  // what every rate here can carry
    auto features = [&](int rate) {
        Features f = MfccAnalyser(rate, options).analyse(vowels(rate, sounds));
        normalise(f);
        return f;
    };
    const Features reference = features(22050);
    for (int rate : {8000, 16000, 44100, 48000}) {
        const Features other = features(rate);
        // Frames are compared by index below, which needs the same count at both rates.
        ASSERT_EQ(other.frames, reference.frames) << rate;
        for (size_t f = 0; f < other.frames; ++f) {
            size_t nearest = 0;
            float best = 1e30f;
            // Looks through all the reference frames for the one with the smallest squared
            // distance, without regard to time.
            for (size_t g = 0; g < reference.frames; ++g) {
                float d = 0;
                for (size_t k = 0; k < other.dims; ++k)
                    d += std::pow(other.frame(f)[k] - reference.frame(g)[k], 2.0f);
                if (d < best) best = d, nearest = g;
            }
            // Frames that straddle two sounds may go either way.
            const size_t per_sound = 15;
            // Of the 15 frames of a sound, those at positions 2 to 11 are judged; 0, 1 and 12 to
            // 14 are passed over.
            if (f % per_sound < 2 || f % per_sound > per_sound - 4) continue;
            // Any frame of the right sound will do: frame 37 belongs to sound 2, so a nearest
            // frame from 30 to 44 passes.
            EXPECT_EQ(nearest / per_sound, f / per_sound) << rate << " Hz, frame " << f;
        }
    }
}
