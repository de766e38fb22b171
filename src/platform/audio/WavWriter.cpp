/*
 * Writes stereo 16-bit WAV files through libsndfile. create() opens the file and wraps the handle
 * in a writer, write() appends interleaved float pairs, and close() or destruction ends the file;
 * once closed, the null handle makes write() return false.
 */
#include "platform/audio/WavWriter.hpp"

#include <sndfile.h>

namespace llyfr {

struct WavWriter::Impl {
    SNDFILE* file = nullptr;
    ~Impl() {
        if (file) sf_close(file);
    }
};

WavWriter::WavWriter(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
WavWriter::~WavWriter() = default;

Result<std::unique_ptr<WavWriter>> WavWriter::create(const std::string& path, int sample_rate) {
    SF_INFO info{};
    info.samplerate = sample_rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return Result<std::unique_ptr<WavWriter>>::failure(sf_strerror(nullptr));
    // Mixed channels can sum past full scale: clip rather than wrap around.
    sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    auto impl = std::make_unique<Impl>();
    impl->file = f;
    return std::unique_ptr<WavWriter>(new WavWriter(std::move(impl)));
}

bool WavWriter::write(const std::vector<float>& stereo) {
    if (!_impl->file) return false;
    // Two floats make one frame, since create() fixes two channels: 960 floats are 480 frames.
    auto frames = static_cast<sf_count_t>(stereo.size() / 2);
    return sf_writef_float(_impl->file, stereo.data(), frames) == frames;
}

void WavWriter::close() {
    if (_impl->file) sf_close(_impl->file);
    // Nulled so that a second close() or the destructor does not close the handle again.
    _impl->file = nullptr;
}

}  // namespace llyfr
