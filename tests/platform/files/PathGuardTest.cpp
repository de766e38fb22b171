#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files/DataFiles.hpp"
#include "platform/files/FolderSource.hpp"
#include "platform/files/PathGuard.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;

TEST(PathGuard, NormalisesOrRefusesPathsFromData) {
    struct Case {
        const char* in;
        const char* out;  // null: refused
    };
    const Case cases[] = {
        {"img/a.png", "img/a.png"},
        {"./img//a.png", "img/a.png"},
        {"img/x/../a.png", "img/a.png"},
        {"swf/story/", "swf/story"},
        {"../a.png", nullptr},
        {"img/../../a.png", nullptr},
        {"/etc/passwd", nullptr},
        {"img\\a.png", nullptr},
        {"C:/a.png", nullptr},
        {"", nullptr},
        {"img/..", nullptr},
    };
    for (auto& c : cases) {
        auto r = normalise_relative_path(c.in);
        if (c.out) {
            ASSERT_TRUE(r.ok()) << c.in << ": " << r.error();
            EXPECT_EQ(*r, c.out) << c.in;
        } else {
            EXPECT_FALSE(r.ok()) << c.in << " gave " << (r ? *r : "");
            EXPECT_FALSE(r.error().empty());
        }
    }
    EXPECT_FALSE(normalise_relative_path(std::string_view("a\0b", 3)).ok());
}

TEST(PathGuard, SymbolicLinksMayNotLeadOutside) {
    test::TempFolder outside, root;
    outside.write("secret.txt", "secret");
    root.write("inside.txt", "fine");
    std::filesystem::create_directory_symlink(outside.path(), root / "out");
    std::filesystem::create_symlink(outside / "secret.txt", root / "link.txt");
    std::filesystem::create_symlink(root / "inside.txt", root / "ok_link.txt");

    FolderSource src(root.path());
    EXPECT_TRUE(src.read("inside.txt").ok());
    EXPECT_TRUE(src.read("ok_link.txt").ok());
    auto a = src.read("out/secret.txt");
    auto b = src.read("link.txt");
    EXPECT_FALSE(a.ok());
    EXPECT_FALSE(b.ok());
    EXPECT_NE(b.error().find("outside"), std::string::npos) << b.error();

    // Writing through the link is refused too, and nothing appears outside.
    DataFiles data(root.path());
    EXPECT_FALSE(data.write_atomic("out/new.txt", Bytes{'x'}).ok());
    EXPECT_FALSE(data.write_atomic("out/sub/new.txt", Bytes{'x'}).ok());
    EXPECT_FALSE(std::filesystem::exists(outside / "new.txt"));
    EXPECT_FALSE(std::filesystem::exists(outside / "sub"));
}

TEST(FolderSource, ReadsOnlyRegularFilesWithinTheCap) {
    test::TempFolder root;
    root.write("a.bin", std::string(1000, 'a'));
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
    FolderSource src(root.path());
    EXPECT_EQ(src.read("a.bin")->size(), 1000u);
    EXPECT_FALSE(src.read("a.bin", 999).ok());
    // A named pipe would block a plain read for ever.
    auto pipe = src.read("pipe");
    EXPECT_FALSE(pipe.ok());
    EXPECT_NE(pipe.error().find("not a regular file"), std::string::npos) << pipe.error();
    EXPECT_FALSE(src.read("missing.bin").ok());
    EXPECT_TRUE(src.is_file("a.bin"));
    EXPECT_FALSE(src.is_folder("a.bin"));
}
