#pragma once
// Counts whole steps of a fixed period on the scheduler's clock, so that per-step rules
// written for one tick rate (a decay of 0.8 a step, a 1 px move a step) give the same motion
// at any tick rate: at 30 ticks a second a 1/30 s step runs on every tick, at 60 on every
// other one.

#include <cmath>

#include "platform/core/Geometry.hpp"

namespace llyfr {

class FixedSteps {
public:
    explicit FixedSteps(Seconds period = 1.0 / 30) : _period(period) {}
    // Counting starts at `now`: the first step falls due one period later.
    void start(Seconds now) {
        _from = now;
        _done = 0;
    }
    // Steps due by `now` and not yet taken; they count as taken.
    long take(Seconds now) {
        // A little slack so that ticks landing exactly on a step boundary count it.
        auto due = static_cast<long>(std::floor((now - _from) / _period + 1e-6));
        long n = due > _done ? due - _done : 0;
        _done += n;
        return n;
    }
    Seconds period() const { return _period; }

private:
    Seconds _period;
    Seconds _from = 0;
    long _done = 0;
};

}  // namespace llyfr
