// Every program of apps/ answers --help with its usage on stdout and exit status 0.

#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/RunProgram.hpp"

using namespace llyfr::test;
namespace fs = std::filesystem;

TEST(Programs, EveryProgramAnswersHelpWithItsUsage) {
    int programs = 0;
    for (auto& entry : fs::directory_iterator(std::string(LLYFR_SOURCE_DIR) + "/apps")) {
        // A folder counts as a program only with its own CMakeLists.txt, and its name is taken as
        // the binary's name too.
        if (!entry.is_directory() || !fs::exists(entry.path() / "CMakeLists.txt")) continue;
        std::string name = entry.path().filename().string();
        ++programs;
        for (const char* flag : {"--help", "-h"}) {
            SCOPED_TRACE(name + " " + flag);
            auto r = run_program(std::string(LLYFR_BIN_DIR) + "/" + name, {flag},
                                 {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}});
            EXPECT_EQ(r.exit_code, 0) << r.err;
            // Searching backwards from position 0 can only match at the very start, so 0 means the
            // output begins with the usage.
            EXPECT_EQ(r.out.rfind("usage: " + name + " ", 0), 0u) << r.out;
            EXPECT_EQ(r.err, "");
        }
    }
    // Keeps the test from passing after a walk that found few programs or none.
    EXPECT_GE(programs, 5);
}
