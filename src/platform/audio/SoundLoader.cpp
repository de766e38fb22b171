/*
 * Turns a path, a block of bytes or an entry of a file tree into a sound. Each route opens a
 * decoder to learn the rate, channels and length, then either keeps just that description for
 * streaming or decodes everything at once. The async calls run the same code on a worker and pass
 * the outcome to the callback through a shared result. Failures come back as a null sound with one
 * line of text.
 */
#include "platform/audio/SoundLoader.hpp"

#include <filesystem>
#include <memory>

#include "platform/audio/SoundStream.hpp"
#include "platform/files/FolderSource.hpp"
#include "platform/time/Scheduler.hpp"

namespace llyfr {

namespace {

// A sound decoded whole is short by construction; this only guards formats that cannot say
// how long they are (decoding stops here rather than filling memory).
constexpr int64_t MAX_DECODED_SECONDS = 20 * 60;

SoundLoad fail(const std::string& name, const std::string& why) {
    return {nullptr, "cannot read sound " + name + ": " + why};
}

// Reads the announced length in one go, then keeps reading in chunks until the decoder gives
// nothing more, and trims the buffer to what really came. A header that promises 1000 frames over
// data for 800 so yields an 800-frame sound.
SoundLoad decode_whole(const std::string& name, SoundStream& s) {
    const int ch = s.channels();
    std::vector<int16_t> pcm;
    // In frames: at 44100 Hz this is 1200 * 44100 = 52920000. The loop tests it before each chunk,
    // so the last chunk may run past it.
    const int64_t cap = MAX_DECODED_SECONDS * s.sample_rate();
    if (s.frames() > 0) pcm.resize(static_cast<size_t>(s.frames() * ch));
    int64_t got = 0;
    if (s.frames() > 0) got = s.read(pcm.data(), s.frames());
    // Headers can promise more than the data holds, and some formats promise nothing.
    const int64_t CHUNK = 16384;
    while (got < cap) {
        // Room for a full chunk must exist before the read, since the decoder writes straight into
        // the vector.
        if (static_cast<int64_t>(pcm.size()) < (got + CHUNK) * ch)
            pcm.resize(static_cast<size_t>((got + CHUNK) * ch));
        int64_t n = s.read(pcm.data() + got * ch, CHUNK);
        if (n <= 0) break;
        got += n;
    }
    pcm.resize(static_cast<size_t>(got * ch));
    pcm.shrink_to_fit();
    return {Sound::decoded(name, s.sample_rate(), ch, std::move(pcm)), {}};
}

// An unknown length is not above 0, so such a sound is decoded whole. With a limit of 2 seconds at
// 44100 Hz, 88200 frames are still decoded and 88201 are streamed.
bool long_enough_to_stream(const SoundStream& s, double stream_above) {
    return s.frames() > 0 && static_cast<double>(s.frames()) > stream_above * s.sample_rate();
}

}  // namespace

SoundLoad SoundLoader::load_file(const std::string& path, const std::string& name, double stream_above) {
    const std::string& label = name.empty() ? path : name;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return fail(label, "no such file");
    auto opened = SoundStream::open_file(path);
    if (!opened) return fail(label, opened.error());
    auto& s = *opened;
    if (long_enough_to_stream(*s, stream_above))
        return {Sound::streamed_file(label, path, s->sample_rate(), s->channels(), s->frames()), {}};
    return decode_whole(label, *s);
}

SoundLoad SoundLoader::decode_bytes(const std::string& name, std::vector<uint8_t> bytes,
                                    double stream_above) {
    // One buffer serves both the decoder opened here and the streamed sound, which keeps it alive
    // after this decoder is gone.
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    auto opened = SoundStream::open_bytes(shared);
    if (!opened) return fail(name, opened.error());
    auto& s = *opened;
    if (long_enough_to_stream(*s, stream_above))
        return {Sound::streamed_bytes(name, shared, s->sample_rate(), s->channels(), s->frames()), {}};
    return decode_whole(name, *s);
}

Connection SoundLoader::load_file_async(Scheduler& scheduler, const std::string& path,
                                        const std::string& name, std::function<void(SoundLoad)> done) {
    // Written by the worker and read by the callback, so both closures hold a share and it lives
    // until the last of them is destroyed.
    auto result = std::make_shared<SoundLoad>();
    return scheduler.run_in_background([result, path, name] { *result = load_file(path, name); },
                                       [result, done = std::move(done)] {
                                           if (done) done(std::move(*result));
                                       });
}

Connection SoundLoader::load_async(Scheduler& scheduler, FileSourcePtr source, const std::string& path,
                                   std::function<void(SoundLoad)> done) {
    auto result = std::make_shared<SoundLoad>();
    auto work = [result, source = std::move(source), path] {
        if (!source) {
            *result = fail(path, "no files to read it from");
            return;
        }
        // Files on disk are opened where they are, so that long ones stream from there.
        if (auto* folder = dynamic_cast<const FolderSource*>(source.get())) {
            auto full = folder->full_path(path);
            *result = full ? load_file(*full, path) : fail(path, full.error());
            return;
        }
        // Other sources hand over the whole file in memory; a long sound then streams from those
        // bytes.
        auto bytes = source->read(path);
        *result = bytes ? decode_bytes(path, std::move(*bytes)) : fail(path, bytes.error());
    };
    return scheduler.run_in_background(std::move(work), [result, done = std::move(done)] {
        if (done) done(std::move(*result));
    });
}

}  // namespace llyfr
