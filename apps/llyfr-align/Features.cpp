/*
 * Turns a stretch of samples into rows of mel cepstral coefficients, then levels such rows or
 * extends them. The constructor works out everything that depends on the rate (window, hop, FFT
 * size, taper, band weights), so that analyse only has to loop over frames. Each frame goes
 * through the plan's one input buffer and comes back in its one output buffer; analyse is const
 * but overwrites both, so calls on the same analyser must take turns. normalise and with_deltas
 * need no analyser and work on finished Features.
 */
#include "Features.hpp"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace llyfr::align {

// The transform's buffers and plan, made once per analyser.
struct MfccAnalyser::Plan {
    size_t size = 0;
    float* in = nullptr;
    fftwf_complex* out = nullptr;
    fftwf_plan plan = nullptr;

    explicit Plan(size_t n) : size(n) {
        in = fftwf_alloc_real(n);
        // n real samples give n / 2 + 1 distinct bins, as the rest mirror them: 512 samples give
        // 257.
        out = fftwf_alloc_complex(n / 2 + 1);
        // Estimated, not measured: planning stays instant and the result repeatable.
        plan = fftwf_plan_dft_r2c_1d(int(n), in, out, FFTW_ESTIMATE);
    }
    ~Plan() {
        if (plan) fftwf_destroy_plan(plan);
        fftwf_free(out);
        fftwf_free(in);
    }
    // The struct owns raw buffers, so a copy would free them a second time.
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
};

namespace {

// These two undo each other; 700 Hz is about 781 mel.
double hz_to_mel(double hz) { return 2595.0 * std::log10(1.0 + hz / 700.0); }
double mel_to_hz(double mel) { return 700.0 * (std::pow(10.0, mel / 2595.0) - 1.0); }

}  // namespace

MfccAnalyser::MfccAnalyser(int rate, const FeatureOptions& options) : _rate(rate), _options(options) {
    // At 16000 Hz, 25 ms is 400 samples. The minimum of 16 also keeps the taper's division by
    // _window - 1 away from zero.
    _window = std::max<size_t>(16, size_t(std::lround(options.window_ms * rate / 1000.0)));
    _hop = std::max<size_t>(1, size_t(rate) * FEATURE_HOP_MS / 1000);
    // The transform takes the next power of two, so a window of 400 samples uses 512 and analyse
    // fills the remainder with zeros.
    size_t n = 1;
    while (n < _window) n <<= 1;
    _plan = std::make_unique<Plan>(n);

    _taper.resize(_window);
    for (size_t i = 0; i < _window; ++i)
        _taper[i] = float(0.54 - 0.46 * std::cos(2 * std::numbers::pi * double(i) / double(_window - 1)));

    // The spectrum ends at half the rate, so bands must not reach beyond it.
    const double high = std::min(options.high_hz, rate / 2.0);
    const double mel_low = hz_to_mel(options.low_hz), mel_high = hz_to_mel(high);
    const size_t bins = n / 2 + 1;
    const double bin_hz = double(rate) / double(n);
    // Band b is a triangle over three neighbouring points evenly spaced in mel: it rises from
    // point b to b + 1 and falls to b + 2, so each band overlaps the next.
    for (int b = 0; b < options.mel_bands; ++b) {
        double left = mel_to_hz(mel_low + (mel_high - mel_low) * b / (options.mel_bands + 1));
        double centre = mel_to_hz(mel_low + (mel_high - mel_low) * (b + 1) / (options.mel_bands + 1));
        double right = mel_to_hz(mel_low + (mel_high - mel_low) * (b + 2) / (options.mel_bands + 1));
        Band band;
        // The first bin at or above the left edge: with bins 31.25 Hz apart, an edge at 80 Hz
        // gives bin 3.
        band.first = size_t(std::ceil(left / bin_hz));
        for (size_t k = band.first; k < bins && double(k) * bin_hz < right; ++k) {
            double f = double(k) * bin_hz;
            double w = f <= centre ? (f - left) / (centre - left) : (right - f) / (right - centre);
            band.weights.push_back(float(std::max(0.0, w)));
        }
        // A band narrower than one bin (a low rate, many bands) still takes its nearest bin.
        if (band.weights.empty()) {
            band.first = std::min(bins - 1, size_t(std::lround(centre / bin_hz)));
            band.weights.push_back(1.0f);
        }
        _bands.push_back(std::move(band));
    }
}

MfccAnalyser::~MfccAnalyser() = default;

Features MfccAnalyser::analyse(const Mono& signal, size_t from, size_t to) const {
    Features out;
    to = std::min(to, signal.samples.size());
    if (from >= to) return out;
    const size_t length = to - from;
    // Only whole windows count, except that a stretch shorter than one still gives a single
    // zero-padded frame. One second at 16000 Hz gives (16000 - 400) / 160 + 1 = 98 frames.
    const size_t frames = length >= _window ? (length - _window) / _hop + 1 : 1;
    const size_t dims = size_t(_options.coefficients);
    out.frames = frames;
    out.dims = dims;
    out.values.assign(frames * dims, 0.0f);

    const size_t n = _plan->size;
    const size_t bands = _bands.size();
    std::vector<double> log_energy(bands);
    for (size_t f = 0; f < frames; ++f) {
        const size_t start = from + f * _hop;
        // Pre-emphasis lifts the upper formants, which carry most of what tells sounds apart.
        for (size_t i = 0; i < n; ++i) {
            float v = 0;
            if (i < _window && start + i < to) {
                float s = signal.samples[start + i];
                // The sample before `from` is used when there is one, so a stretch cut from the
                // middle of a signal does not begin with a false jump.
                float before = start + i > 0 ? signal.samples[start + i - 1] : 0.0f;
                v = (s - 0.97f * before) * _taper[i];
            }
            _plan->in[i] = v;
        }
        fftwf_execute(_plan->plan);
        for (size_t b = 0; b < bands; ++b) {
            double e = 0;
            const Band& band = _bands[b];
            for (size_t k = 0; k < band.weights.size(); ++k) {
                const fftwf_complex& c = _plan->out[band.first + k];
                e += band.weights[k] * (double(c[0]) * c[0] + double(c[1]) * c[1]);
            }
            // The lower limit keeps the logarithm finite in digital silence, at about -23.
            log_energy[b] = std::log(std::max(e, 1e-10));
        }
        float* row = out.frame(f);
        // Coefficient 0 is the plain sum of the log energies. No scale factor is applied.
        for (size_t c = 0; c < dims; ++c) {
            double sum = 0;
            for (size_t b = 0; b < bands; ++b)
                sum += log_energy[b] *
                       std::cos(std::numbers::pi * double(c) * (double(b) + 0.5) / double(bands));
            row[c] = float(sum);
        }
    }
    return out;
}

void normalise(Features& features) {
    if (features.frames == 0) return;
    for (size_t d = 0; d < features.dims; ++d) {
        double sum = 0, sq = 0;
        for (size_t f = 0; f < features.frames; ++f) {
            double v = features.frame(f)[d];
            sum += v;
            sq += v * v;
        }
        double mean = sum / double(features.frames);
        double var = sq / double(features.frames) - mean * mean;
        // A dimension that hardly varies is only shifted, since dividing by its deviation would
        // blow up rounding noise or divide by zero.
        double scale = var > 1e-12 ? 1.0 / std::sqrt(var) : 1.0;
        for (size_t f = 0; f < features.frames; ++f) {
            float& v = features.frame(f)[d];
            v = float((v - mean) * scale);
        }
    }
}

Features with_deltas(const Features& features) {
    Features out;
    out.frames = features.frames;
    out.dims = features.dims * 2;
    out.values.assign(out.frames * out.dims, 0.0f);
    // Signed, so that f - k can go below zero before it is clamped.
    const long last = long(features.frames) - 1;
    for (size_t f = 0; f < features.frames; ++f) {
        float* row = out.frame(f);
        std::copy(features.frame(f), features.frame(f) + features.dims, row);
        for (size_t d = 0; d < features.dims; ++d) {
            double num = 0;
            for (long k = 1; k <= 2; ++k) {
                // Beyond either end the edge frame stands in for the missing neighbour.
                long a = std::min(last, long(f) + k), b = std::max(0L, long(f) - k);
                num += double(k) * (features.frame(size_t(a))[d] - features.frame(size_t(b))[d]);
            }
            // 10 is 2 * (1 + 4), the regression's divisor: a value rising by 1 a frame sums to 1 *
            // 2 + 2 * 4 = 10, a slope of 1.
            row[features.dims + d] = float(num / 10.0);
        }
    }
    return out;
}

}  // namespace llyfr::align
