/*
 * Exercises replace_file, which takes a path, and write_temporary, which takes a folder descriptor
 * and reports a name, whether the file was created and an error number. Each test runs in a real
 * temporary folder and judges by what is on disk afterwards: the bytes read back and, for
 * replace_file, how many entries the folder holds. The link test predicts the number in the next
 * temporary name, so the order of its calls matters.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files/AtomicFile.hpp"
#include "platform/files/UniqueFd.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
namespace fs = std::filesystem;

namespace {
std::span<const uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}
size_t entries(const std::string& dir) {
    return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}
}  // namespace

TEST(AtomicFile, ReplaceMakesOrReplacesAndLeavesOnlyTheFile) {
    test::TempFolder dir;
    ASSERT_TRUE(replace_file(dir / "a.txt", bytes_of("one")));
    ASSERT_TRUE(replace_file(dir / "a.txt", bytes_of("two")));
    EXPECT_EQ(test::read_file(dir / "a.txt"), "two");
    EXPECT_EQ(entries(dir.path()), 1u);

    // A folder that is not there, or a folder where the file should be: the system's reason,
    // the old contents and nothing left behind.
    auto missing = replace_file(dir / "none/b.txt", bytes_of("x"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "No such file or directory");
    fs::create_directory(dir / "sub");
    EXPECT_FALSE(replace_file(dir / "sub", bytes_of("x")));
    EXPECT_TRUE(fs::is_directory(dir / "sub"));
    // a.txt and sub are the two entries, so neither refused write left a temporary beside them.
    EXPECT_EQ(entries(dir.path()), 2u);
}

TEST(AtomicFile, TemporariesAreFreshAndNeverFollowALink) {
    test::TempFolder dir;
    UniqueFd folder(::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder);
    Temporary first = write_temporary(folder.get(), "a", bytes_of("1"));
    Temporary second = write_temporary(folder.get(), "a", bytes_of("2"));
    ASSERT_TRUE(first.created && first.error == 0);
    ASSERT_TRUE(second.created && second.error == 0);
    EXPECT_NE(first.name, second.name);
    EXPECT_EQ(test::read_file(dir / first.name), "1");

    // A link planted under the next name is refused, and what it points at stays as it was.
    dir.write("target", "kept");
    Temporary probe = write_temporary(folder.get(), "b", bytes_of(""));
    ASSERT_TRUE(probe.created);
    fs::remove(dir / probe.name);
    // A temporary's name ends in a dash and a decimal counter, and the next one is a step higher:
    // a probe ending in -7 predicts -8. Another write_temporary call between probe and planted
    // could use that number up and leave the link under the wrong name.
    std::string next = probe.name.substr(0, probe.name.rfind('-') + 1) +
                       std::to_string(std::stoul(probe.name.substr(probe.name.rfind('-') + 1)) + 1);
    fs::create_symlink(dir / "target", dir / next);
    Temporary planted = write_temporary(folder.get(), "b", bytes_of("x"));
    EXPECT_EQ(planted.name, next);
    EXPECT_FALSE(planted.created);
    EXPECT_EQ(test::read_file(dir / "target"), "kept");
}
