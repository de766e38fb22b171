#pragma once
// Writes interleaved stereo float PCM to a 16-bit WAV file (clipped to full scale).

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Result.hpp"

namespace llyfr {

class WavWriter {
public:
    // Fails with the reason when the file cannot be made.
    static Result<std::unique_ptr<WavWriter>> create(const std::string& path, int sample_rate);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool write(const std::vector<float>& stereo);
    // Completes the header; also done by the destructor.
    void close();

private:
    struct Impl;
    explicit WavWriter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

}  // namespace llyfr
