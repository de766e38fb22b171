#pragma once
// Driving a platform from tests: ticks and taps in design-space points.

#include "platform/Platform.hpp"

namespace llyfr::test {

inline void ticks(Platform& p, int n = 1) {
    for (int i = 0; i < n; ++i) p.step();
}

// Press and release within one tick.
inline void quick_tap(Platform& p, Point at) {
    p.input().press(at);
    p.input().release(at);
    p.step();
}

// The pointer moves there, presses, a tick passes, it releases, a tick passes: as a finger does.
inline void tap(Platform& p, Point at) {
    p.input().move(at);
    p.input().press(at);
    p.step();
    p.input().release(at);
    p.step();
}

}  // namespace llyfr::test
