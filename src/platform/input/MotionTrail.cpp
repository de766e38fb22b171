/*
 * Keeps timed samples of a moving value, in time order, and answers what it was at a given moment,
 * either blended between samples or as the last one set.
 */
#include "platform/input/MotionTrail.hpp"

namespace llyfr {

void MotionTrail::add(Seconds t, double value) {
    if (_samples.empty()) {
        _last_change = t;
    } else {
        if (t < _samples.back().t) t = _samples.back().t;
        // A second value for the same time replaces the first, so it is compared with the sample
        // before that time.
        const Sample& before =
            t == _samples.back().t && _samples.size() > 1 ? _samples[_samples.size() - 2] : _samples.back();
        if (value != before.v) _last_change = t;
        if (t == _samples.back().t) {
            _samples.back().v = value;
            return;
        }
    }
    _samples.push_back({t, value});
}

double MotionTrail::at(Seconds t) const {
    if (_samples.empty()) return 0;
    if (t <= _samples.front().t) return _samples.front().v;
    for (size_t i = 1; i < _samples.size(); ++i) {
        const Sample& b = _samples[i];
        if (t > b.t) continue;
        const Sample& a = _samples[i - 1];
        // With 0 at 1 s and 10 at 3 s, 2 s gives 5, where `held_at` gives 0. Times strictly rise,
        // so the divisor is never zero.
        return a.v + (b.v - a.v) * (t - a.t) / (b.t - a.t);
    }
    return _samples.back().v;
}

double MotionTrail::held_at(Seconds t) const {
    if (_samples.empty()) return 0;
    double v = _samples.front().v;
    for (const Sample& s : _samples) {
        if (s.t > t) break;
        v = s.v;
    }
    return v;
}

// The last sample at or before `t` stays, so lookups from `t` on are unchanged.
void MotionTrail::forget_before(Seconds t) {
    while (_samples.size() > 1 && _samples[1].t <= t) _samples.pop_front();
}

}  // namespace llyfr
