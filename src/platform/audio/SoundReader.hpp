#pragma once
// A read cursor over one sound, the same for decoded and streamed sounds: what the mixers use
// to pull PCM. Streamed sounds open their own decoder, so each playing channel has its own.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/Sound.hpp"

namespace llyfr {

class SoundStream;

class SoundReader {
public:
    explicit SoundReader(SoundPtr sound);
    ~SoundReader();
    SoundReader(SoundReader&&) noexcept;
    SoundReader& operator=(SoundReader&&) noexcept;

    // False when a streamed sound's data could no longer be opened (`error` says why).
    bool ok() const { return _ok; }
    const std::string& error() const { return _error; }
    const Sound& sound() const { return *_sound; }

    // Reads up to `frames` frames from the cursor; fewer (or 0) at the end of the sound.
    int64_t read(int16_t* out, int64_t frames);
    void seek(int64_t frame);
    int64_t position() const { return _pos; }

private:
    SoundPtr _sound;
    std::unique_ptr<SoundStream> _stream;
    int64_t _pos = 0;
    bool _ok = true;
    std::string _error;
};

}  // namespace llyfr
