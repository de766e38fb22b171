#pragma once
// A property that a fuzz target checks on what a reader gave back. When it does not hold, the
// input is a finding: the target aborts, and the fuzzer keeps the input.

#include <cstdio>
#include <cstdlib>

namespace llyfr::fuzz {

inline void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz: does not hold: %s\n", what);
    std::abort();
}

}  // namespace llyfr::fuzz
