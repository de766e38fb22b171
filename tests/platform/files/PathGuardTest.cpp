/*
 * Tests how relative paths from data are kept inside a root folder: first as text through
 * normalise_relative_path, then on disk through FolderSource and DataFiles, where symbolic links
 * come into play. A link that stays inside is followed and one that leads out is refused, for
 * reads, for writes and for paths handed out by full_path. A threaded test swaps a folder with a
 * link while it is being read, and the last one covers a pipe, a missing file and the size cap.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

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
    // The length is given because a plain C string would end at the zero byte and pass as "a".
    EXPECT_FALSE(normalise_relative_path(std::string_view("a\0b", 3)).ok());
}

TEST(PathGuard, SymbolicLinksMayNotLeadOutside) {
    test::TempFolder outside, root;
    outside.write("secret.txt", "secret");
    root.write("inside.txt", "fine");
    root.write("sub/deep.txt", "deep");
    namespace fs = std::filesystem;
    std::string outside_name = fs::path(outside.path()).filename().string();
    fs::create_directory_symlink(outside.path(), root / "out");
    fs::create_symlink(outside / "secret.txt", root / "link.txt");
    // Absolute, yet its target is within the root: where a link leads decides, not how it is
    // written.
    fs::create_symlink(root / "inside.txt", root / "ok_link.txt");
    fs::create_symlink("inside.txt", root / "rel_link.txt");
    fs::create_symlink("rel_link.txt", root / "chain.txt");
    fs::create_directory_symlink("sub", root / "sub_link");
    // A relative link is resolved from the folder that holds it, so from sub this reaches
    // inside.txt in the root and stays inside.
    fs::create_symlink("../inside.txt", root / "sub/up.txt");
    // Two steps up from sub lands beside the root, and the name of the outside folder then leads
    // into it. The target exists only if TempFolder puts both folders under one parent.
    fs::create_symlink("../../" + outside_name + "/secret.txt", root / "sub/escape.txt");
    fs::create_symlink("loop_b", root / "loop_a");
    fs::create_symlink("loop_a", root / "loop_b");

    struct Case {
        const char* path;
        const char* read;     // the bytes read; null: refused
        const char* refusal;  // a part of the reason
    };
    const Case cases[] = {
        {"inside.txt", "fine", nullptr},        {"ok_link.txt", "fine", nullptr},
        {"rel_link.txt", "fine", nullptr},      {"chain.txt", "fine", nullptr},
        {"sub_link/deep.txt", "deep", nullptr}, {"sub/up.txt", "fine", nullptr},
        {"out/secret.txt", nullptr, "outside"}, {"link.txt", nullptr, "outside"},
        {"sub/escape.txt", nullptr, "outside"}, {"sub_link/escape.txt", nullptr, "outside"},
        {"loop_a", nullptr, "links"},           {"inside.txt/x", nullptr, "not a folder"},
    };
    FolderSource src(root.path());
    for (auto& c : cases) {
        auto r = src.read(c.path);
        if (c.read) {
            ASSERT_TRUE(r.ok()) << c.path << ": " << r.error();
            EXPECT_EQ(std::string(as_text(*r)), c.read) << c.path;
        } else {
            ASSERT_FALSE(r.ok()) << c.path;
            EXPECT_NE(r.error().find(c.refusal), std::string::npos) << c.path << ": " << r.error();
        }
    }
    // Paths handed out for opening later have their links resolved.
    std::string real_root = fs::canonical(root.path()).string();
    EXPECT_EQ(*src.full_path("sub_link/deep.txt"), real_root + "/sub/deep.txt");
    // The folder new does not exist yet: the part that exists is resolved and the rest is
    // appended.
    EXPECT_EQ(*src.full_path("sub_link/new/file.txt"), real_root + "/sub/new/file.txt");
    EXPECT_FALSE(src.full_path("out/new.txt").ok());

    // Writing through the link is refused too, and nothing appears outside.
    DataFiles data(root.path());
    EXPECT_FALSE(data.write_atomic("out/new.txt", Bytes{'x'}).ok());
    EXPECT_FALSE(data.write_atomic("out/sub/new.txt", Bytes{'x'}).ok());
    EXPECT_FALSE(std::filesystem::exists(outside / "new.txt"));
    EXPECT_FALSE(std::filesystem::exists(outside / "sub"));
    EXPECT_TRUE(data.write_atomic("sub_link/made/new.txt", Bytes{'x'}).ok());
    EXPECT_TRUE(std::filesystem::exists(root / "sub/made/new.txt"));
    // Removing a link takes the link away, never what it points to.
    (void)data.remove("link.txt");
    EXPECT_TRUE(std::filesystem::exists(outside / "secret.txt"));
}

// A folder on the way swapped, again and again, with a link to another folder: every read gets
// the book's file or a refusal, never the other file, and no write lands outside. Checking one
// path and then opening it again by name would let the swap slip in between.
TEST(PathGuard, WhatIsOpenedIsWhatWasChecked) {
    test::TempFolder outside, root;
    outside.write("file.txt", "secret");
    root.write("d/file.txt", "fine");
    std::filesystem::create_directory_symlink(outside.path(), root / "swap");
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        // The exchange is a single atomic step, so d exists at each moment, either as the real
        // folder or as the link.
        while (!stop)
            ::renameat2(AT_FDCWD, (root / "d").c_str(), AT_FDCWD, (root / "swap").c_str(), RENAME_EXCHANGE);
    });
    FolderSource src(root.path());
    DataFiles data(root.path());
    int fine = 0, leaked = 0;
    for (int i = 0; i < 20000 && leaked == 0; ++i) {
        auto r = src.read("d/file.txt");
        if (r && as_text(*r) == "secret") ++leaked;
        if (r && as_text(*r) == "fine") ++fine;
        // One write for every 50 reads, 400 in a full run. Its result is ignored because a refusal
        // is right while d is the link; what counts is that nothing appears outside.
        if (i % 50 == 0) (void)data.write_atomic("d/new.txt", Bytes{'x'});
    }
    // The swapper is stopped and joined before the last checks and before the folders it renames
    // in are destroyed.
    stop = true;
    swapper.join();
    EXPECT_EQ(leaked, 0);
    // Without this the test would also pass if each read had been refused.
    EXPECT_GT(fine, 0);
    EXPECT_FALSE(std::filesystem::exists(outside / "new.txt"));
}

TEST(FolderSource, ReadsOnlyRegularFilesWithinTheCap) {
    test::TempFolder root;
    root.write("a.bin", std::string(1000, 'a'));
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
    FolderSource src(root.path());
    EXPECT_EQ(src.read("a.bin")->size(), 1000u);
    // The file has 1000 bytes, one over this cap; it is refused whole, not cut to 999.
    EXPECT_FALSE(src.read("a.bin", 999).ok());
    // A named pipe would block a plain read for ever.
    auto pipe = src.read("pipe");
    EXPECT_FALSE(pipe.ok());
    EXPECT_NE(pipe.error().find("not a regular file"), std::string::npos) << pipe.error();
    EXPECT_FALSE(src.read("missing.bin").ok());
    EXPECT_TRUE(src.is_file("a.bin"));
    EXPECT_FALSE(src.is_folder("a.bin"));
}
