/*
 * Opens a book from a zip archive, hands one folder inside it to a BundleLoader, and checks that
 * reads and folder tests answer as they would for files on disk. The loader works from the folder
 * source the book returned, and its bundle is looked at after one platform step. A second test
 * covers a book with no path and one whose path does not exist.
 */
#include <gtest/gtest.h>

#include "platform/Platform.hpp"
#include "platform/bundle/BundleLoader.hpp"
#include "platform/bundle/LoadedBundle.hpp"
#include "platform/files/BookFiles.hpp"
#include "support/TempFolder.hpp"
#include "support/ZipWriter.hpp"

using namespace llyfr;

TEST(BookFiles, AZippedBookReadsLikeAFolderBundleFoldersIncluded) {
    test::TempFolder tmp;
    const std::string manifest = R"({"format": 1, "root": "R", "symbols": {"R": {"frames": 3}}})";
    tmp.write("book.zip", test::write_zip({{"xml/settings.xml", "<settings/>"},
                                           {"swf/story/p1.llb/bundle.json", manifest},
                                           {"img/thumb.png", "png"}}));
    BookFiles book(tmp / "book.zip");
    ASSERT_TRUE(book.error().empty()) << book.error();
    EXPECT_EQ(as_text(*book.read("xml/settings.xml")), "<settings/>");
    EXPECT_TRUE(book.is_folder("swf/story/p1.llb"));
    EXPECT_FALSE(book.is_file("swf/story/p1.llb"));

    auto folder = book.folder("swf/story/p1.llb");
    ASSERT_TRUE(folder.ok()) << folder.error();
    EXPECT_TRUE((*folder)->is_file("bundle.json"));
    // Inside the bundle folder, ".." may not climb back into the book.
    EXPECT_FALSE((*folder)->read("../../../xml/settings.xml").ok());
    // A plain file does not open as a folder, even though its path is valid.
    EXPECT_FALSE(book.folder("xml/settings.xml").ok());

    Platform platform;
    BundleLoader loader(platform);
    loader.load_source(*folder, "swf/story/p1.llb");
    platform.step();
    ASSERT_NE(loader.bundle(), nullptr);
    EXPECT_EQ(loader.bundle()->root()->total_frames(), 3);
}

TEST(BookFiles, NoBookOrAMissingOneFailsEveryReadWithAReason) {
    // The empty string picks the default constructor, so both ways of having no book run through
    // the same checks.
    for (const char* where : {"", "/nonexistent/llyfr-book"}) {
        BookFiles book = *where ? BookFiles(where) : BookFiles();
        auto r = book.read("xml/settings.xml");
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.error().empty());
        EXPECT_FALSE(book.is_file("xml/settings.xml"));
    }
}
