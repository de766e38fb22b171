#pragma once
// Sequential decoding of one sound file (MP3, OGG, WAV, FLAC, ...) into 16-bit PCM, from a path
// or from the bytes of a file. Files of more than two channels are read as their first two.
// MP3 frames count from the first real sample: the encoder's delay and padding, as the LAME tag
// gives them, are not part of the sound. One stream belongs to one thread at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Result.hpp"

namespace llyfr {

class SoundStream {
public:
    // Fails with the reason when the data cannot be read as sound.
    static Result<std::unique_ptr<SoundStream>> open_file(const std::string& path);
    static Result<std::unique_ptr<SoundStream>> open_bytes(std::shared_ptr<const std::vector<uint8_t>> bytes);
    ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    int sample_rate() const { return _rate; }
    // Channels per frame as read: 1 or 2.
    int channels() const { return _out_channels; }
    // Frames in the file, as its header or index tells; negative when unknown.
    int64_t frames() const { return _frames; }

    // Reads up to `frames` frames into `out` (room for frames * channels() samples). Returns
    // the frames read: fewer at the end of the data, 0 after it or on a decoding error.
    int64_t read(int16_t* out, int64_t frames);
    // Moves to a frame from the start. False when the data cannot seek there.
    bool seek(int64_t frame);

private:
    struct Impl;
    explicit SoundStream(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
    int _rate = 0;
    int _in_channels = 0;
    int _out_channels = 0;
    int64_t _frames = -1;
    std::vector<int16_t> _wide;  // reads of files with more than two channels land here first
};

}  // namespace llyfr
