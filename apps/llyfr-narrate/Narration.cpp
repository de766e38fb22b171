#include "Narration.hpp"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>

#include "WordTimes.hpp"

namespace llyfr::narrate {

namespace {

// The rate settles in three or four rounds; the rounds past that only guard against a
// synthesiser whose speed does not follow its rate.
constexpr int MAX_ROUNDS = 10;

Narration speak_once(Speaker& speaker, const std::string& plain, const std::vector<BlockWord>& words,
                     const Voice& voice, std::string& error) {
    Narration n;
    n.voice = voice;
    n.speech = speaker.speak(plain, voice, error);
    if (!error.empty()) return n;
    if (n.speech.samples.empty()) {
        error = "the text gave no speech";
        return n;
    }
    n.length_ms = int(int64_t(n.speech.samples.size()) * 1000 / n.speech.sample_rate);
    n.times = word_times(words, n.speech.words, n.speech.speech_end_ms);
    align_to_speech(n.times, n.speech.samples, n.speech.sample_rate);
    // The reading ends a little after the last audible sound, never past the file's end.
    n.end_ms = std::min(n.length_ms, n.speech.speech_end_ms + 40);
    return n;
}

}  // namespace

double words_per_second(const std::vector<int>& times, int end_ms) {
    if (times.empty() || end_ms <= times.front()) return 0;
    return double(times.size()) * 1000.0 / double(end_ms - times.front());
}

Narration narrate(Speaker& speaker, const std::string& plain, const std::vector<BlockWord>& words,
                  Voice voice, double pace, std::string& error) {
    Narration best = speak_once(speaker, plain, words, voice, error);
    if (!error.empty() || pace <= 0) return best;
    double got = words_per_second(best.times, best.end_ms);
    if (got <= 0) return best;
    for (int round = 1; round < MAX_ROUNDS && std::abs(got - pace) > PACE_TOLERANCE; ++round) {
        if (got > pace && voice.rate <= espeakRATE_MINIMUM) {
            // Already the slowest rate: lengthen the pause between words by what is missing.
            double missing_ms = double(words.size()) * 1000.0 / pace - double(words.size()) * 1000.0 / got;
            size_t gaps = std::max<size_t>(1, words.size() - 1);
            voice.word_gap += std::max(1, int(std::ceil(missing_ms / double(gaps) / 10.0)));
        } else {
            // Duration follows the rate nearly in proportion.
            int rate = int(std::lround(double(voice.rate) * pace / got));
            if (rate == voice.rate) rate += got > pace ? -1 : 1;
            voice.rate = std::clamp(rate, espeakRATE_MINIMUM, espeakRATE_MAXIMUM);
        }
        Narration next = speak_once(speaker, plain, words, voice, error);
        if (!error.empty()) return next;
        double next_got = words_per_second(next.times, next.end_ms);
        if (std::abs(next_got - pace) < std::abs(words_per_second(best.times, best.end_ms) - pace))
            best = std::move(next);
        got = next_got;
    }
    return best;
}

}  // namespace llyfr::narrate
