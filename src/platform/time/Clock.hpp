#pragma once
// The one source of time. The scheduler reads it once per tick and hands the time down;
// nothing else in llyfr reads a clock.

#include <chrono>

#include "platform/core/Geometry.hpp"

namespace llyfr {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since the clock was made.
    virtual Seconds now() const = 0;
    virtual bool is_virtual() const = 0;
};

// Wall time (steady, never jumps back).
class RealClock final : public Clock {
public:
    RealClock() : _start(std::chrono::steady_clock::now()) {}
    Seconds now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
    }
    bool is_virtual() const override { return false; }

private:
    std::chrono::steady_clock::time_point _start;
};

// Time that moves only when told: tests and headless runs, exactly reproducible.
class VirtualClock final : public Clock {
public:
    Seconds now() const override { return _now; }
    bool is_virtual() const override { return true; }
    void advance(Seconds dt) { _now += dt; }
    void set(Seconds t) { _now = t; }

private:
    Seconds _now = 0;
};

}  // namespace llyfr
