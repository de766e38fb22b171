#include <gtest/gtest.h>

#include "platform/log/Log.hpp"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests read log lines through their own sinks; keep stderr quiet unless asked.
    if (!std::getenv("LLYFR_TEST_VERBOSE")) llyfr::Log::set_stderr_enabled(false);
    return RUN_ALL_TESTS();
}
