#pragma once
// Stand-ins for human recordings, whose word times are known: the block read by another
// synthesised voice, with silence around it. The truth is that voice's own word starts, taken
// as llyfr-narrate takes them (each word where its sound begins). Used to measure the aligner.

#include <string>
#include <vector>

#include "Signal.hpp"
#include "Speaker.hpp"
#include "platform/core/Result.hpp"

namespace llyfr::align {

struct StandIn {
    Mono signal;
    std::vector<int> truth_ms;  // one per word of the text read, ms from the first sample
};

// Reads the plain text `plain` with `voice`, with `lead_ms` and `tail_ms` of silence around it.
Result<StandIn> make_stand_in(narrate::Speaker& speaker, const std::string& plain,
                              const narrate::Voice& voice, int lead_ms, int tail_ms);

// `first` then `gap_ms` of silence then `second` (same rate); the truths follow.
StandIn join(const StandIn& first, int gap_ms, const StandIn& second);

}  // namespace llyfr::align
