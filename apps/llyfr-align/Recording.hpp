#pragma once
// Sound files in and out of the aligner: recordings are decoded whole with the player's own
// decoder (so times count from the sample the player starts at), stand-ins written as WAV.

#include <string>

#include "Signal.hpp"
#include "platform/core/Result.hpp"

namespace llyfr::align {

// WAV, FLAC, OGG or MP3, any rate, mono or stereo (averaged).
Result<Mono> read_recording(const std::string& path);

// 16-bit WAV; false when the file cannot be written.
bool write_wav(const Mono& signal, const std::string& path);

}  // namespace llyfr::align
