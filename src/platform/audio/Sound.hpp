#pragma once
// A sound ready to play: either decoded whole into 16-bit PCM (effects, prompts, narration), or
// only described, and decoded piece by piece while it plays (long music: a file or the bytes
// of one). Immutable once made; shared by every channel that plays it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace llyfr {

class Sound {
public:
    // A decoded sound. `samples` are interleaved, `channels` (1 or 2) per frame.
    static std::shared_ptr<const Sound> decoded(std::string name, int sample_rate, int channels,
                                                std::vector<int16_t> samples);
    // A sound decoded while it plays, from a file or from the bytes of one.
    static std::shared_ptr<const Sound> streamed_file(std::string name, std::string path, int sample_rate,
                                                      int channels, int64_t frames);
    static std::shared_ptr<const Sound> streamed_bytes(std::string name,
                                                       std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                       int sample_rate, int channels, int64_t frames);

    // What the sound is called in traces and messages: its path or its symbol name.
    const std::string& name() const { return _name; }
    int sample_rate() const { return _rate; }
    int channels() const { return _channels; }
    int64_t frames() const { return _frames; }
    // Milliseconds.
    double length_ms() const { return _rate > 0 ? static_cast<double>(_frames) * 1000.0 / _rate : 0.0; }

    bool streamed() const { return _streamed; }
    // Decoded sounds: the interleaved samples (empty when streamed).
    const std::vector<int16_t>& samples() const { return _samples; }
    // Streamed sounds: the file, or (when empty) the bytes.
    const std::string& path() const { return _path; }
    const std::shared_ptr<const std::vector<uint8_t>>& bytes() const { return _bytes; }

private:
    // A sound read from its source while it plays; the caller says where from.
    static std::shared_ptr<Sound> streamed(std::string name, int sample_rate, int channels, int64_t frames);
    Sound() = default;
    std::string _name;
    int _rate = 0;
    int _channels = 0;
    int64_t _frames = 0;
    bool _streamed = false;
    std::vector<int16_t> _samples;
    std::string _path;
    std::shared_ptr<const std::vector<uint8_t>> _bytes;
};

using SoundPtr = std::shared_ptr<const Sound>;

}  // namespace llyfr
