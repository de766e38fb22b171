/*
 * Gives decoded and streamed sounds the same read and seek calls, with the position counted in
 * frames. A decoded sound is copied from its shared samples; a streamed one is pulled from a
 * decoder that this reader owns. The sound passed in must not be null. After a failed open or seek
 * the reader stays not ok and reads return 0.
 */
#include "platform/audio/SoundReader.hpp"

#include <algorithm>
#include <cstring>

#include "platform/audio/SoundStream.hpp"

namespace llyfr {

SoundReader::SoundReader(SoundPtr sound) : _sound(std::move(sound)) {
    if (!_sound->streamed()) return;
    auto stream = _sound->path().empty() ? SoundStream::open_bytes(_sound->bytes())
                                         : SoundStream::open_file(_sound->path());
    if (!stream) {
        _ok = false;
        _error = stream.error();
        return;
    }
    _stream = std::move(*stream);
    if (_stream->channels() != _sound->channels() || _stream->sample_rate() != _sound->sample_rate()) {
        // The file changed on disk since it was described.
        _ok = false;
        _error = "the file changed while it was in use";
        _stream.reset();
    }
}

SoundReader::~SoundReader() = default;
SoundReader::SoundReader(SoundReader&&) noexcept = default;
SoundReader& SoundReader::operator=(SoundReader&&) noexcept = default;

int64_t SoundReader::read(int16_t* out, int64_t frames) {
    if (!_ok || frames <= 0) return 0;
    int64_t n;
    if (_stream) {
        // Never asks for more than the described length: at frame 900 of 1000, a request for 200
        // becomes 100. The inner max keeps the count from going negative.
        n = _stream->read(out, std::min(frames, std::max<int64_t>(_sound->frames() - _pos, 0)));
    } else {
        n = std::clamp<int64_t>(_sound->frames() - _pos, 0, frames);
        const int ch = _sound->channels();
        if (n > 0)
            std::memcpy(out, _sound->samples().data() + _pos * ch,
                        static_cast<size_t>(n * ch) * sizeof(int16_t));
    }
    _pos += n;
    return n;
}

void SoundReader::seek(int64_t frame) {
    frame = std::clamp<int64_t>(frame, 0, _sound->frames());
    // The decoder moves first, and the cursor follows only on success, so the two stay in step.
    if (_stream && !_stream->seek(frame)) {
        _ok = false;
        _error = "cannot seek in the sound";
        return;
    }
    _pos = frame;
}

}  // namespace llyfr
