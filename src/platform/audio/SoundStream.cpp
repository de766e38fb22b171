/*
 * Decodes sound files through libsndfile into interleaved 16-bit frames of one or two channels.
 * Files are opened by path, and bytes in memory through a set of callbacks that imitate a file.
 * Both ways end in one check that turns a libsndfile error or an unusable header into a failure,
 * and otherwise wraps the handle in a stream.
 */
#include "platform/audio/SoundStream.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace llyfr {

namespace {

struct SndClose {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndFile = std::unique_ptr<SNDFILE, SndClose>;

// Rates outside this range are damaged headers, not sounds.
constexpr int MIN_RATE = 1000;
constexpr int MAX_RATE = 384000;

// libsndfile keeps the reason of the last failed open in one process-wide place.
std::mutex& open_mutex() {
    static std::mutex m;
    return m;
}

}  // namespace

// Also serves as the user pointer of the callbacks, so it must stay at one address while the file
// is open. Moving the unique_ptr that owns it does not move the object.
struct SoundStream::Impl {
    SndFile file;
    SF_INFO info{};
    // Virtual IO over bytes in memory.
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    // The read position within the bytes, kept here because libsndfile expects its callbacks to
    // behave like one open file.
    sf_count_t offset = 0;

    static sf_count_t v_length(void* user) {
        return static_cast<sf_count_t>(static_cast<Impl*>(user)->bytes->size());
    }
    static sf_count_t v_seek(sf_count_t off, int whence, void* user) {
        auto* self = static_cast<Impl*>(user);
        auto size = static_cast<sf_count_t>(self->bytes->size());
        sf_count_t base = whence == SEEK_CUR ? self->offset : whence == SEEK_END ? size : 0;
        sf_count_t to = base + off;
        // The end itself is a valid position, where reads return 0. With 1000 bytes, SEEK_END and
        // -128 lead to 872; a target outside the data leaves the offset as it was.
        if (to < 0 || to > size) return -1;
        self->offset = to;
        return to;
    }
    static sf_count_t v_read(void* ptr, sf_count_t count, void* user) {
        auto* self = static_cast<Impl*>(user);
        auto size = static_cast<sf_count_t>(self->bytes->size());
        // Near the end only the remaining bytes are given: at offset 990 of 1000, a request for 64
        // returns 10.
        sf_count_t n = std::clamp<sf_count_t>(size - self->offset, 0, count);
        if (n > 0) std::memcpy(ptr, self->bytes->data() + self->offset, static_cast<size_t>(n));
        self->offset += n;
        return n;
    }
    // The files are opened for reading only, so this slot of the table just reports nothing
    // written.
    static sf_count_t v_write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t v_tell(void* user) { return static_cast<Impl*>(user)->offset; }

    // Takes ownership of the opened file, or says why there is none.
    static Result<std::unique_ptr<SoundStream>> check(std::unique_ptr<Impl> impl, SNDFILE* f) {
        using R = Result<std::unique_ptr<SoundStream>>;
        // Must run while the caller still holds the open mutex, because a null handle makes
        // libsndfile report its process-wide last error, which another open could replace.
        if (!f) {
            // For data it cannot place, libsndfile sometimes blames the file's existence.
            int code = sf_error(nullptr);
            std::string why = sf_strerror(nullptr);
            if (code == SF_ERR_UNRECOGNISED_FORMAT || why.find("does not exist") != std::string::npos)
                why = "not a sound file in a known format";
            return R::failure(why);
        }
        // Owned from here on, so the failure return below closes the file as well.
        impl->file.reset(f);
        auto& i = impl->info;
        if (i.samplerate < MIN_RATE || i.samplerate > MAX_RATE || i.channels < 1)
            return R::failure("unusable sample rate " + std::to_string(i.samplerate) + " or channel count " +
                              std::to_string(i.channels));
        return std::unique_ptr<SoundStream>(new SoundStream(std::move(impl)));
    }
};

SoundStream::SoundStream(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {
    _rate = _impl->info.samplerate;
    _in_channels = _impl->info.channels;
    // Mono stays mono, and anything wider than stereo is given out as stereo.
    _out_channels = std::min(_in_channels, 2);
    // Some formats cannot tell their length up front.
    _frames = _impl->info.frames > 0 && _impl->info.frames < SF_COUNT_MAX ? _impl->info.frames : -1;
}

SoundStream::~SoundStream() = default;

Result<std::unique_ptr<SoundStream>> SoundStream::open_file(const std::string& path) {
    auto impl = std::make_unique<Impl>();
    // Held until the return, so it covers both the open and the reading of its error.
    std::lock_guard lock(open_mutex());
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &impl->info);
    return Impl::check(std::move(impl), f);
}

Result<std::unique_ptr<SoundStream>> SoundStream::open_bytes(
    std::shared_ptr<const std::vector<uint8_t>> bytes) {
    if (!bytes || bytes->empty()) return Result<std::unique_ptr<SoundStream>>::failure("no data");
    auto impl = std::make_unique<Impl>();
    impl->bytes = std::move(bytes);
    // Static because the table is the same for every stream; what differs per stream travels in
    // the user pointer.
    static SF_VIRTUAL_IO io{&Impl::v_length, &Impl::v_seek, &Impl::v_read, &Impl::v_write, &Impl::v_tell};
    std::lock_guard lock(open_mutex());
    SNDFILE* f = sf_open_virtual(&io, SFM_READ, &impl->info, impl.get());
    return Impl::check(std::move(impl), f);
}

// The caller's buffer must hold the requested frames times the output channels. Returns frames,
// not samples, and 0 both at the end and on an error.
int64_t SoundStream::read(int16_t* out, int64_t frames) {
    if (frames <= 0) return 0;
    SNDFILE* f = _impl->file.get();
    if (_in_channels <= 2) {
        sf_count_t n = sf_readf_short(f, out, frames);
        return n > 0 ? n : 0;
    }
    // Wider files cannot be decoded straight into the caller's buffer, which has room for two
    // channels, so they pass through this scratch buffer, kept between calls.
    _wide.resize(static_cast<size_t>(frames) * static_cast<size_t>(_in_channels));
    sf_count_t n = sf_readf_short(f, _wide.data(), frames);
    if (n <= 0) return 0;
    // Keeps the first two channels of each frame and drops the rest, without mixing. With 6
    // channels, frame 1 takes samples 6 and 7 into output places 2 and 3.
    for (sf_count_t i = 0; i < n; ++i) {
        out[2 * i] = _wide[static_cast<size_t>(i * _in_channels)];
        out[2 * i + 1] = _wide[static_cast<size_t>(i * _in_channels + 1)];
    }
    return n;
}

bool SoundStream::seek(int64_t frame) {
    // A negative frame is treated as 0. sf_seek returns the new position, or -1 when it fails.
    return sf_seek(_impl->file.get(), std::max<int64_t>(frame, 0), SEEK_SET) >= 0;
}

}  // namespace llyfr
