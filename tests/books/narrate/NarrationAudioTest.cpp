// The narration tool's word times, checked against the sound as the player decodes it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/SoundLoader.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;

namespace {

// The times of "word:ms,...,undefined:ms", in order (the last one is the end).
std::vector<int> times_of(const std::string& stamps) {
    std::vector<int> out;
    size_t pos = 0;
    while ((pos = stamps.find(':', pos)) != std::string::npos) {
        out.push_back(std::atoi(stamps.c_str() + pos + 1));
        ++pos;
    }
    return out;
}

// Starts of speech: 5 ms windows where the level rises above a threshold after at least
// 30 ms below it.
std::vector<double> onsets(const Sound& sound) {
    const int win = sound.sample_rate() / 200;
    const auto& s = sound.samples();
    const int ch = sound.channels();
    std::vector<double> rms;
    for (size_t i = 0; i + size_t(win * ch) <= s.size(); i += size_t(win * ch)) {
        double e = 0;
        for (int k = 0; k < win; ++k) {
            double v = s[i + size_t(k * ch)] / 32768.0;
            e += v * v;
        }
        rms.push_back(std::sqrt(e / win));
    }
    double peak = 0;
    for (double r : rms) peak = std::max(peak, r);
    const double threshold = peak * 0.03;  // about 30 dB under the loudest window
    std::vector<double> out;
    int quiet = 1000;
    for (size_t i = 0; i < rms.size(); ++i) {
        if (rms[i] >= threshold) {
            if (quiet >= 6) out.push_back(i * 5.0);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return out;
}

struct Spoken {
    std::vector<int> times;
    SoundPtr sound;
};

Spoken narrate(const test::TempFolder& tmp, const std::string& lang, const std::string& text) {
    std::string mp3 = tmp / (lang + ".mp3");
    std::string stamps = tmp / (lang + ".txt");
    std::string cmd = std::string("'") + LLYFR_BIN_DIR + "/llyfr-narrate' --lang " + lang + " --text '" +
                      text + "' --out '" + mp3 + "' --stamps '" + stamps + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    // Decoded whole, however long: the onsets are read from its samples.
    SoundLoad load = SoundLoader::load_file(mp3, {}, 1e9);
    EXPECT_TRUE(load.ok()) << load.error;
    return {times_of(llyfr::test::read_file(stamps)), load.sound};
}

}  // namespace

TEST(NarrationAudio, EveryWordTimeFallsOnTheStartOfItsWordInTheDecodedSound) {
    test::TempFolder tmp;
    // Commas give a pause before every word, so each word has an onset of its own.
    struct Case {
        const char* lang;
        const char* text;
        size_t words;
    } cases[] = {
        {"cy", "Un, dau, tri, pedwar, pump, chwech.", 6},
        {"en", "One, two, three, four, five, six.", 6},
    };
    for (const Case& c : cases) {
        Spoken spoken = narrate(tmp, c.lang, c.text);
        ASSERT_TRUE(spoken.sound);
        ASSERT_FALSE(spoken.sound->streamed());
        ASSERT_EQ(spoken.times.size(), c.words + 1) << c.lang;
        std::vector<double> starts = onsets(*spoken.sound);
        for (size_t w = 0; w < c.words; ++w) {
            double t = spoken.times[w];
            double nearest = 1e9;
            for (double o : starts)
                if (std::abs(o - t) < std::abs(nearest - t)) nearest = o;
            EXPECT_LE(std::abs(nearest - t), 40.0) << c.lang << " word " << w << " stamped at " << t
                                                   << " ms, speech starts at " << nearest << " ms";
        }
        EXPECT_LE(spoken.times.back(), spoken.sound->length_ms())
            << c.lang << ": the end lies past the sound";
        EXPECT_GT(spoken.times.back(), spoken.times[c.words - 1]) << c.lang;
    }
}
