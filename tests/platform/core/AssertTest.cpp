#include <gtest/gtest.h>

#include "platform/core/Assert.hpp"
#include "support/LogCapture.hpp"

using namespace llyfr;

namespace {
// One assert site, reached as often as the test likes.
int checked_twice(int v) {
    LLYFR_ASSERT(v > 0, "pass a positive count");
    return v * 2;
}
}  // namespace

TEST(LlyfrAssert, AHeldPromiseSaysNothing) {
    test::LogCapture log;
    EXPECT_EQ(checked_twice(3), 6);
    EXPECT_EQ(log.count(), 0u);
}

TEST(LlyfrAssert, ABrokenPromiseStopsDebugBuildsAndIsLoggedOnceInRelease) {
    if constexpr (ASSERTS_ABORT) {
        EXPECT_DEATH(checked_twice(0), "assertion failed \\(v > 0\\): pass a positive count");
    } else {
        test::LogCapture log;
        // Release goes on: the function still returns, and the site logs only its first failure.
        EXPECT_EQ(checked_twice(0), 0);
        EXPECT_EQ(checked_twice(-1), -2);
        ASSERT_EQ(log.count(), 1u);
        EXPECT_EQ(
            log.count_containing({"AssertTest.cpp:", "assertion failed (v > 0): pass a positive count"}), 1u);
    }
}
