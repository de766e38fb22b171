/*
 * Decodes a sound file whole into mono samples, and writes mono samples out as a two-channel WAV.
 */
#include "Recording.hpp"

#include <limits>

#include "platform/audio/SoundLoader.hpp"
#include "platform/audio/WavWriter.hpp"

namespace llyfr::align {

Result<Mono> read_recording(const std::string& path) {
    // Never streamed: the whole recording is aligned at once.
    SoundLoad load = SoundLoader::load_file(path, path, std::numeric_limits<double>::infinity());
    if (!load.ok()) return Result<Mono>::failure(load.error);
    const Sound& s = *load.sound;
    // A load can succeed and still hold no samples, so this is checked apart from the load's own
    // error.
    if (s.samples().empty()) return Result<Mono>::failure("the recording is empty");
    return to_mono(s.samples(), s.channels(), s.sample_rate());
}

bool write_wav(const Mono& signal, const std::string& path) {
    auto made = WavWriter::create(path, signal.rate);
    if (!made) return false;
    auto& writer = *made;
    std::vector<float> stereo(signal.samples.size() * 2);
    // Each sample goes to both channels of an interleaved pair: a, b becomes a, a, b, b.
    for (size_t i = 0; i < signal.samples.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = signal.samples[i];
    bool ok = writer->write(stereo);
    writer->close();
    return ok;
}

}  // namespace llyfr::align
