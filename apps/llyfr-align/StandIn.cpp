/*
 * Builds test signals with known word times by having a text spoken and putting silence around it,
 * or by joining two such signals. Whatever is placed before some speech moves its word times by
 * the same amount, so truth_ms keeps counting from the signal's first sample.
 */
#include "StandIn.hpp"

#include "BlockText.hpp"
#include "WordTimes.hpp"

namespace llyfr::align {

Result<StandIn> make_stand_in(narrate::Speaker& speaker, const std::string& plain,
                              const narrate::Voice& voice, int lead_ms, int tail_ms) {
    std::string error;
    narrate::Speech speech = speaker.speak(plain, voice, error);
    if (!error.empty()) return Result<StandIn>::failure(error);
    if (speech.samples.empty()) return Result<StandIn>::failure("the text gives no speech");
    std::vector<narrate::BlockWord> words = narrate::block_words(plain);
    std::vector<int> times = narrate::word_times(words, speech.words, speech.speech_end_ms);
    // This must run before the offset is added, as the times and these samples both still count
    // from the start of the speech.
    narrate::align_to_speech(times, speech.samples, speech.sample_rate);

    StandIn s;
    const int rate = speech.sample_rate;
    Mono voice_only = to_mono(speech.samples, 1, rate);
    s.signal.rate = rate;
    // The product is taken in 64 bits, because milliseconds times rate can pass the range of int.
    s.signal.samples.assign(size_t(int64_t(lead_ms) * rate / 1000), 0.0f);
    // Measured from the silence really added, in whole samples: 300 ms at 22050 Hz is 6615
    // samples, which gives 300 again.
    const int offset = int(int64_t(s.signal.samples.size()) * 1000 / rate);
    s.signal.samples.insert(s.signal.samples.end(), voice_only.samples.begin(), voice_only.samples.end());
    s.signal.samples.resize(s.signal.samples.size() + size_t(int64_t(tail_ms) * rate / 1000), 0.0f);
    for (int t : times) s.truth_ms.push_back(t + offset);
    return s;
}

StandIn join(const StandIn& first, int gap_ms, const StandIn& second) {
    StandIn s = first;
    s.signal.samples.resize(s.signal.samples.size() + size_t(int64_t(gap_ms) * first.signal.rate / 1000),
                            0.0f);
    // Taken after the gap is added and before the second signal is: 2000 ms and a gap of 500 move
    // the second's times by 2500.
    const int offset = int(int64_t(s.signal.samples.size()) * 1000 / first.signal.rate);
    s.signal.samples.insert(s.signal.samples.end(), second.signal.samples.begin(),
                            second.signal.samples.end());
    for (int t : second.truth_ms) s.truth_ms.push_back(t + offset);
    return s;
}

}  // namespace llyfr::align
