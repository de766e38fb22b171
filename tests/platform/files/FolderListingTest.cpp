/*
 * Checks that FolderSource, ZipSource and SubSource give the same listing for the same tree, and
 * that what cannot be read is kept out of it. One table of folders runs against a book on disk and
 * its zipped copy, a second against the part of each below swf. The later tests build hostile
 * trees: links, a pipe and an odd name on disk, which land in the refused list with a reason, and
 * climbing names in an archive, which are left out.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/files/FolderSource.hpp"
#include "platform/files/SubSource.hpp"
#include "platform/files/ZipSource.hpp"
#include "support/TempFolder.hpp"
#include "support/ZipWriter.hpp"

using namespace llyfr;
namespace fs = std::filesystem;

namespace {

// Folders written with a trailing "/", links with a trailing "@".
std::vector<std::string> names(const FolderListing& l) {
    std::vector<std::string> out;
    // A link to a folder gets both marks, as in "again/@".
    for (auto& e : l.entries) out.push_back(e.name + (e.folder ? "/" : "") + (e.link ? "@" : ""));
    return out;
}
std::vector<std::string> refused(const FolderListing& l) {
    std::vector<std::string> out;
    for (auto& r : l.refused) out.push_back(r.name);
    return out;
}

// Both kinds of .llb appear, p1.llb as a folder and g.llb as a file, so a listing has to go by
// what the entry is and not by its extension.
const char* const TREE[] = {"xml/settings.xml",    "swf/story/p1.llb/bundle.json",
                            "swf/story/p1_cy.xml", "swf/story/p1_en.xml",
                            "swf/games/g.llb",     "top.txt"};

}  // namespace

// A book on disk, the same book zipped, and the part of each below "swf" list alike.
TEST(FolderListing, FoldersArchivesAndTheirPartsListAlike) {
    test::TempFolder tmp;
    std::vector<test::ZipEntry> zipped;
    for (const char* f : TREE) {
        tmp.write(std::string("book/") + f, "x");
        // write_zip is given files alone, so the archive's folders have to come from the paths of
        // its entries.
        zipped.push_back({f, "x", {}});
    }
    tmp.write("book.zip", test::write_zip(zipped));
    auto folder = std::make_shared<FolderSource>(tmp / "book");
    auto zip = ZipSource::open_file(tmp / "book.zip");
    ASSERT_TRUE(zip.ok()) << zip.error();

    struct Case {
        const char* folder;
        std::vector<std::string> names;  // empty: the listing fails
    };
    const Case whole[] = {
        {"", {"swf/", "top.txt", "xml/"}},
        {"swf", {"games/", "story/"}},
        {"./swf//story/", {"p1.llb/", "p1_cy.xml", "p1_en.xml"}},
        {"swf/story/p1.llb", {"bundle.json"}},
        {"swf/games", {"g.llb"}},
        {"top.txt", {}},
        {"nothing", {}},
        {"../book", {}},
        {"/etc", {}},
    };
    // Here xml does exist one level up, in the parent source, so these refusals show that a part
    // cannot reach out of itself.
    const Case below_swf[] = {
        {"", {"games/", "story/"}},
        {"story", {"p1.llb/", "p1_cy.xml", "p1_en.xml"}},
        {"../xml", {}},
        {"story/../../xml", {}},
    };
    auto run = [](const FileSource& source, const auto& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(source.describe() + " / " + c.folder);
            auto l = source.list(c.folder);
            if (c.names.empty()) {
                EXPECT_FALSE(l.ok());
                EXPECT_FALSE(l.error().empty());
                continue;
            }
            // A fatal failure returns from the lambda alone: the rest of this table is skipped,
            // and the next run call still goes ahead.
            ASSERT_TRUE(l.ok()) << l.error();
            EXPECT_EQ(names(*l), c.names);
            EXPECT_TRUE(l->refused.empty());
        }
    };
    run(*folder, whole);
    run(**zip, whole);
    run(SubSource(folder, "swf"), below_swf);
    run(SubSource(*zip, "swf"), below_swf);
}

// What read could not reach is not listed as readable: links leading out or nowhere, names no
// path can address, pipes. Links that stay inside are followed and marked.
TEST(FolderListing, AFolderOnDiskRefusesWhatReadCouldNotReach) {
    test::TempFolder outside, root;
    outside.write("secret.xml", "secret");
    root.write("top.xml", "top");
    root.write("swf/a.xml", "a");
    fs::create_directory_symlink(outside.path(), root / "swf/out");
    fs::create_symlink(outside / "secret.xml", root / "swf/leak.xml");
    fs::create_symlink("nowhere.xml", root / "swf/dangling.xml");
    fs::create_symlink("../top.xml", root / "swf/inside.xml");
    // The link points at swf itself; it is listed as one entry and not descended into.
    fs::create_directory_symlink(".", root / "swf/again");
    // On disk the name holds one backslash, which Linux allows in a file name but paths here may
    // not contain.
    root.write("swf/back\\slash.xml", "b");
    ASSERT_EQ(::mkfifo((root / "swf/pipe.xml").c_str(), 0600), 0);

    FolderSource source(root.path());
    auto l = source.list("swf");
    ASSERT_TRUE(l.ok()) << l.error();
    EXPECT_EQ(names(*l), (std::vector<std::string>{"a.xml", "again/@", "inside.xml@"}));
    EXPECT_EQ(refused(*l),
              (std::vector<std::string>{"back\\slash.xml", "dangling.xml", "leak.xml", "out", "pipe.xml"}));
    for (auto& r : l->refused) EXPECT_FALSE(r.why.empty()) << r.name;
    // Each listed name reads (or lists) by its path.
    EXPECT_EQ(as_text(*source.read("swf/inside.xml")), "top");
    EXPECT_TRUE(source.list("swf/again").ok());

    // The refused link fails when listed by its own path too, with a reason that says it leads
    // outside.
    auto out = source.list("swf/out");
    ASSERT_FALSE(out.ok());
    EXPECT_NE(out.error().find("outside"), std::string::npos) << out.error();
}

// Entries named to climb out or in another system's way are not indexed, so never listed.
TEST(FolderListing, AnArchiveListsOnlyTheEntriesItCanRead) {
    auto bytes = std::make_shared<const Bytes>(test::write_zip({{"swf/ok.xml", "ok", {}},
                                                                {"../evil.xml", "e", {}},
                                                                {"swf/../../evil.xml", "e", {}},
                                                                {"/abs.xml", "e", {}},
                                                                {"swf\\win.xml", "e", {}},
                                                                {"swf/./odd.xml", "e", {}}}));
    auto zip = ZipSource::open_bytes(bytes, "hostile.zip");
    ASSERT_TRUE(zip.ok()) << zip.error();
    // The one usable entry gives the root its swf/ folder; swf/./odd.xml is left out as well,
    // though it would not climb anywhere.
    EXPECT_EQ(names(*(*zip)->list("")), std::vector<std::string>{"swf/"});
    EXPECT_EQ(names(*(*zip)->list("swf")), std::vector<std::string>{"ok.xml"});
}
