#pragma once
// A text block spoken and timed: the speech, one time per word and the end of the reading,
// optionally at a set pace. The pace is counted as the player lets a listener hear it: the
// block's words over the time from the first word to the end of the reading.

#include <string>
#include <vector>

#include "BlockText.hpp"
#include "Speaker.hpp"

namespace llyfr::narrate {

struct Narration {
    Speech speech;
    std::vector<int> times;  // one per word, milliseconds
    int end_ms = 0;          // end of the reading, never past the sound's end
    int length_ms = 0;       // length of the sound
    Voice voice;             // as spoken (the rate and gap that pacing chose)
};

// Words a second from the first word's time to `end_ms`; 0 without words or time.
double words_per_second(const std::vector<int>& times, int end_ms);

// A paced reading ends within this many words a second of the pace asked for, unless the
// synthesiser cannot get there.
inline constexpr double PACE_TOLERANCE = 0.05;

// Speaks `plain` (whose words are `words`) with `voice`. With `pace` above 0 it speaks again
// at other rates until the reading is within PACE_TOLERANCE of `pace` words a second; below
// the synthesiser's slowest rate the pauses between words grow instead. Returns the closest
// reading it made. Empty `error` on success.
Narration narrate(Speaker& speaker, const std::string& plain, const std::vector<BlockWord>& words,
                  Voice voice, double pace, std::string& error);

}  // namespace llyfr::narrate
