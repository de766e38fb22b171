#pragma once
// Mel-frequency cepstral coefficients of a signal, one vector every 10 ms: the short-time
// spectrum (FFTW) on a mel scale, its logarithm and a cosine transform. Two readings of the
// same words by different voices give sequences that line up, which is what the aligner needs.

#include <cstddef>
#include <memory>
#include <vector>

#include "Signal.hpp"

namespace llyfr::align {

constexpr int FEATURE_HOP_MS = 10;

struct FeatureOptions {
    double window_ms = 25;
    int mel_bands = 20;
    // Coefficients kept, from c0 (the band energy) up.
    int coefficients = 7;
    double low_hz = 80;
    // Both signals of an alignment must use the same band: the lower of their Nyquist limits
    // and this.
    double high_hz = 7000;
};

// Row-major frames x dims.
struct Features {
    size_t frames = 0;
    size_t dims = 0;
    std::vector<float> values;
    const float* frame(size_t f) const { return values.data() + f * dims; }
    float* frame(size_t f) { return values.data() + f * dims; }
};

class MfccAnalyser {
public:
    MfccAnalyser(int rate, const FeatureOptions& options = {});
    ~MfccAnalyser();
    MfccAnalyser(const MfccAnalyser&) = delete;
    MfccAnalyser& operator=(const MfccAnalyser&) = delete;

    // Frame f covers the samples from f * 10 ms on; samples [from, to) of the signal only.
    Features analyse(const Mono& signal, size_t from = 0, size_t to = size_t(-1)) const;

private:
    struct Plan;
    int _rate;
    FeatureOptions _options;
    size_t _window = 0;
    size_t _hop = 0;
    std::unique_ptr<Plan> _plan;
    std::vector<float> _taper;
    // Per band, the weight of each spectrum bin from `first` on.
    struct Band {
        size_t first = 0;
        std::vector<float> weights;
    };
    std::vector<Band> _bands;
};

// Each dimension shifted and scaled to mean 0 and variance 1 over the frames: takes out the
// microphone, the room's colour and the speaker's loudness.
void normalise(Features& features);

// Each frame followed by its change (a regression over two frames either side).
Features with_deltas(const Features& features);

}  // namespace llyfr::align
