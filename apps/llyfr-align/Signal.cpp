#include "Signal.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace llyfr::align {

Mono to_mono(const std::vector<int16_t>& interleaved, int channels, int rate) {
    Mono m;
    m.rate = rate;
    if (channels <= 0) return m;
    size_t frames = interleaved.size() / size_t(channels);
    m.samples.resize(frames);
    const float scale = 1.0f / (32768.0f * float(channels));
    for (size_t f = 0; f < frames; ++f) {
        int sum = 0;
        for (int c = 0; c < channels; ++c) sum += interleaved[f * size_t(channels) + size_t(c)];
        m.samples[f] = float(sum) * scale;
    }
    return m;
}

std::vector<float> level_db(const Mono& signal) {
    std::vector<float> out;
    if (signal.rate <= 0) return out;
    const size_t win = std::max<size_t>(1, size_t(signal.rate) * LEVEL_HOP_MS / 1000);
    out.reserve(signal.samples.size() / win + 1);
    for (size_t i = 0; i + win <= signal.samples.size(); i += win) {
        double e = 0;
        for (size_t k = 0; k < win; ++k) e += double(signal.samples[i + k]) * signal.samples[i + k];
        double rms = std::sqrt(e / double(win));
        out.push_back(rms > 1e-6 ? float(20 * std::log10(rms)) : -120.0f);
    }
    return out;
}

namespace {

float percentile(std::vector<float> v, double p) {
    if (v.empty()) return -120;
    size_t k = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
}

}  // namespace

float sound_threshold_db(const std::vector<float>& levels) {
    float loud = percentile(levels, 0.95);
    // A digitally silent floor says nothing about how quiet speech may get: cap the range.
    float floor = std::max(percentile(levels, 0.10), loud - 60.0f);
    // A third of the way up from the floor, but never closer to it than 9 dB: a bed of music
    // or noise has swells of its own.
    return std::max(floor + (loud - floor) * 0.33f, floor + 9.0f);
}

Span sound_span(const std::vector<float>& levels, float threshold_db) {
    // A run of three windows (15 ms) is sound; a lone click is not.
    constexpr size_t RUN = 3;
    auto run_at = [&](size_t i) {
        if (i + RUN > levels.size()) return false;
        for (size_t k = 0; k < RUN; ++k)
            if (levels[i + k] < threshold_db) return false;
        return true;
    };
    size_t first = levels.size();
    for (size_t i = 0; i < levels.size(); ++i)
        if (run_at(i)) {
            first = i;
            break;
        }
    if (first == levels.size()) return {};
    size_t last = first;
    for (size_t i = levels.size(); i-- > first;)
        if (i + 1 >= RUN && run_at(i + 1 - RUN)) {
            last = i;
            break;
        }
    return {int(first) * LEVEL_HOP_MS, int(last + 1) * LEVEL_HOP_MS};
}

std::vector<int> sound_onsets(const std::vector<float>& levels, float threshold_db) {
    constexpr int QUIET_WINDOWS = 30 / LEVEL_HOP_MS;
    std::vector<int> out;
    int quiet = QUIET_WINDOWS;  // the start of the signal counts as after a silence
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i] < threshold_db) {
            ++quiet;
            continue;
        }
        if (quiet >= QUIET_WINDOWS && i + 1 < levels.size() && levels[i + 1] >= threshold_db) {
            // The threshold sits above the floor; the sound began where the level started to
            // climb out of it, if that was just before.
            size_t k = i;
            while (k > 0 && i - k < 4 && levels[k - 1] < levels[k] - 1.5f &&
                   levels[k - 1] >= threshold_db - 6)
                --k;
            out.push_back(int(k) * LEVEL_HOP_MS);
        }
        quiet = 0;
    }
    return out;
}

int nearest_onset(const std::vector<int>& onsets, int ms, int reach_ms) {
    int best = ms;
    int best_distance = reach_ms + 1;
    auto it = std::lower_bound(onsets.begin(), onsets.end(), ms - reach_ms);
    for (; it != onsets.end() && *it <= ms + reach_ms; ++it) {
        int d = std::abs(*it - ms);
        if (d < best_distance) best_distance = d, best = *it;
    }
    return best;
}

}  // namespace llyfr::align
