#pragma once
// Where a dragged thing was over the last moments of a touch, by time. Speeds measured from
// it are the same at any tick rate: a drag's speed is a distance over a span of the clock,
// not over a number of ticks. Samples come in time order; a new sample at the time of the last
// one replaces it.

#include <deque>

#include "platform/core/Geometry.hpp"

namespace llyfr {

class MotionTrail {
public:
    void clear() {
        _samples.clear();
        _last_change = 0;
    }
    bool empty() const { return _samples.empty(); }
    void add(Seconds t, double value);
    // The value at `t`: linear between samples, the first sample's before it, the last one's
    // after it; 0 when empty.
    double at(Seconds t) const;
    // The value held at `t`: the last sample's at or before it, the first sample's before it; 0
    // when empty. Where samples lie further apart than the span a speed is measured over, a line
    // between them would understate a quick last move.
    double held_at(Seconds t) const;
    // Time of the last sample; 0 when empty.
    Seconds last_time() const { return _samples.empty() ? 0 : _samples.back().t; }
    // Time of the last sample that changed the value (the first sample's when none did).
    Seconds last_change() const { return _last_change; }
    // Drops what `at` no longer needs for times from `t` on.
    void forget_before(Seconds t);

private:
    struct Sample {
        Seconds t;
        double v;
    };
    std::deque<Sample> _samples;
    Seconds _last_change = 0;
};

}  // namespace llyfr
