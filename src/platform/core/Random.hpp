#pragma once
// Uniform numbers in [0, 1) from a seed (`--seed`), the same sequence on every machine.

#include <cstdint>

namespace llyfr {

class Random {
public:
    explicit Random(uint64_t seed = 1) : _state(seed) {}
    void seed(uint64_t s) { _state = s; }
    uint64_t next_u64() {
        // splitmix64
        uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In [0, 1).
    double next() { return static_cast<double>(next_u64() >> 11) * 0x1.0p-53; }

private:
    uint64_t _state;
};

}  // namespace llyfr
