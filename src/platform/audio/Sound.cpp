/*
 * Builds the two kinds of sound: one that owns its PCM, and one that holds only a description plus
 * a path or shared bytes to decode from later. Both streamed factories get a still mutable object
 * from one helper, add their source to it, and hand it out as const.
 */
#include "platform/audio/Sound.hpp"

namespace llyfr {

std::shared_ptr<const Sound> Sound::decoded(std::string name, int sample_rate, int channels,
                                            std::vector<int16_t> samples) {
    auto s = std::shared_ptr<Sound>(new Sound());
    s->_name = std::move(name);
    s->_rate = sample_rate;
    s->_channels = channels;
    // Counted before the vector is moved away below. 88200 samples in 2 channels make 44100
    // frames; a channel count of zero or less gives 0 rather than a division by zero.
    s->_frames = channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0;
    s->_samples = std::move(samples);
    return s;
}

std::shared_ptr<Sound> Sound::streamed(std::string name, int sample_rate, int channels, int64_t frames) {
    auto s = std::shared_ptr<Sound>(new Sound());
    s->_name = std::move(name);
    s->_rate = sample_rate;
    s->_channels = channels;
    s->_frames = frames;
    s->_streamed = true;
    return s;
}

std::shared_ptr<const Sound> Sound::streamed_file(std::string name, std::string path, int sample_rate,
                                                  int channels, int64_t frames) {
    auto s = streamed(std::move(name), sample_rate, channels, frames);
    s->_path = std::move(path);
    return s;
}

std::shared_ptr<const Sound> Sound::streamed_bytes(std::string name,
                                                   std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                   int sample_rate, int channels, int64_t frames) {
    auto s = streamed(std::move(name), sample_rate, channels, frames);
    s->_bytes = std::move(bytes);
    return s;
}

}  // namespace llyfr
