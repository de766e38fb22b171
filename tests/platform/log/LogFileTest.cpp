#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/log/Log.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
namespace fs = std::filesystem;

// The program's log opens in the state folder, after a log past 1 MB has been moved aside.
TEST(LogFile, OpensInTheStateFolderAndMovesABigLogAside) {
    test::TempFolder dir;
    setenv("XDG_STATE_HOME", dir.path().c_str(), 1);
    std::string big(size_t(1) << 20, 'x');
    dir.write("llyfr/big.log", big + "x");
    dir.write("llyfr/small.log", big);

    for (const char* program : {"big", "small", "new"}) {
        ASSERT_TRUE(Log::open_state_file(program)) << program;
        log_line(std::string("line of ") + program);
        Log::close_file();
    }
    EXPECT_EQ(test::read_file(dir / "llyfr/big.log"), "line of big\n");
    EXPECT_EQ(fs::file_size(dir / "llyfr/big.log.old"), big.size() + 1);
    EXPECT_EQ(test::read_file(dir / "llyfr/small.log"), big + "line of small\n");
    EXPECT_FALSE(fs::exists(dir / "llyfr/small.log.old"));
    EXPECT_EQ(test::read_file(dir / "llyfr/new.log"), "line of new\n");

    // Without XDG_STATE_HOME the state folder lies in the home; without either, nowhere.
    unsetenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    std::string kept = home ? home : "";
    setenv("HOME", (dir / "home").c_str(), 1);
    ASSERT_TRUE(Log::open_state_file("homed"));
    Log::close_file();
    EXPECT_TRUE(fs::exists(dir / "home/.local/state/llyfr/homed.log"));
    unsetenv("HOME");
    EXPECT_FALSE(Log::open_state_file("nowhere"));
    if (home) setenv("HOME", kept.c_str(), 1);
}
