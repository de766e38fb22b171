#pragma once
// Word times of a recorded reading of a text block. The block is synthesised (the reference,
// whose word starts the synthesiser reports), both sounds are turned into cepstral features,
// and the features are aligned by dynamic time warping; each reference word start is carried
// through the alignment into the recording and put on the nearest onset of sound within 40 ms.
// The silence at the recording's ends is left out of the alignment; times still count from
// the recording's first sample.

#include <string>
#include <vector>

#include "BlockText.hpp"
#include "Signal.hpp"
#include "Speaker.hpp"
#include "platform/core/Result.hpp"

namespace llyfr::align {

// A synthesised reading of the block and where each of its words begins.
struct Reference {
    Mono signal;
    std::vector<int> word_ms;  // one per block word, as llyfr-narrate would write them
};

// `voice` as llyfr-narrate takes it (the language's own voice by default). Fails when the
// synthesiser lacks the voice or the text gives no speech.
Result<Reference> synthesise_reference(narrate::Speaker& speaker, const std::string& plain,
                                       const std::vector<narrate::BlockWord>& words,
                                       const narrate::Voice& voice);

struct Alignment {
    std::vector<int> times;          // one per word, ms from the recording's first sample, rising
    std::vector<double> confidence;  // one per word, 0 (no match) to 1
    std::vector<bool> doubtful;      // confidence below DOUBTFUL
    std::vector<Span> unmatched;     // speech of the recording that no word of the text took
    Span speech;                     // the recording's sound, ends trimmed
    int end_ms = 0;                  // end of the reading, for highlight_stamps
};

constexpr double DOUBTFUL = 0.5;

struct AlignOptions {
    // How far a word start may move to an onset of sound, each way.
    int onset_reach_ms = 40;
    // How far a start that falls in a silence may move on to the sound after it.
    int silence_reach_ms = 150;
    // A recording whose speech lasts longer than this many times the reference's is refused.
    double max_stretch = 5;
};

// Fails (one line, for an author) when the recording holds no speech or far more than the
// text could take.
Result<Alignment> align_recording(const Reference& reference, const Mono& recording,
                                  const AlignOptions& options = {});

}  // namespace llyfr::align
