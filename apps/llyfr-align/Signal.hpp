#pragma once
// Level, silence and onsets of a mono signal, on a grid of 5 ms windows. The aligner uses them
// to leave the silence at a recording's ends out of the alignment and to put each word start
// on the moment its sound begins.

#include <cstdint>
#include <vector>

namespace llyfr::align {

// Samples in [-1, 1], one channel.
struct Mono {
    std::vector<float> samples;
    int rate = 0;
    double length_ms() const { return rate > 0 ? double(samples.size()) * 1000.0 / rate : 0.0; }
};

// Interleaved 16-bit frames of `channels` channels, averaged into one.
Mono to_mono(const std::vector<int16_t>& interleaved, int channels, int rate);

constexpr int LEVEL_HOP_MS = 5;

// The level of each 5 ms window, in dB of full scale (silence reads as -120).
std::vector<float> level_db(const Mono& signal);

// What counts as sound: a level between the signal's quiet floor (its quietest tenth) and its
// loud speech, so a steady noise or music bed under the voice stays below it.
float sound_threshold_db(const std::vector<float>& levels);

// The first and last window of sound, in milliseconds: [begin_ms, end_ms). Short clicks do not
// count. Nothing (begin == end == 0) when the signal holds no sound.
struct Span {
    int begin_ms = 0;
    int end_ms = 0;
    bool empty() const { return end_ms <= begin_ms; }
};
Span sound_span(const std::vector<float>& levels, float threshold_db);

// Where sound begins after a silence of at least 30 ms, in milliseconds, in order.
std::vector<int> sound_onsets(const std::vector<float>& levels, float threshold_db);

// The onset nearest to `ms` within `reach_ms` either side, or `ms` itself when there is none.
int nearest_onset(const std::vector<int>& onsets, int ms, int reach_ms);

}  // namespace llyfr::align
