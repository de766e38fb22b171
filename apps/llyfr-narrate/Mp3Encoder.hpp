#pragma once
// MP3 encoding through the lame program. Variable bit rate is used on purpose: its first
// frame carries the encoder's delay and padding, so decoders trim them and times measured
// on the synthesised samples stay true in the decoded file. Low constant bit rates have no
// room for that frame and decode about 50 ms late.

#include <cstdint>
#include <string>
#include <vector>

namespace llyfr::narrate {

// Writes `path`; empty result on success, else what went wrong.
std::string encode_mp3(const std::vector<int16_t>& mono, int sample_rate, const std::string& path,
                       int vbr_quality = 5);

}  // namespace llyfr::narrate
