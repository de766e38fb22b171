// Whole runs of bin/llyfr on the small test book of tests/data/books/nav: start-up, --start,
// a page turn by a menu-less book, and a broken configuration.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "e2e/BookRun.hpp"
#include "support/TempFolder.hpp"
#include "support/ZipWriter.hpp"

using namespace llyfr::test;
namespace fs = std::filesystem;

namespace {

const std::string LLYFR = llyfr_program();
const std::string BOOK = std::string(LLYFR_TEST_DATA) + "/books/nav";

// Reads the trace as one JSON object per line and keeps, in file order, those whose "event" equals
// `kind`, so tests may index the result. A line that is not whole JSON makes parse throw, which
// fails the test. A file that cannot be opened gives an empty list, just as a run without such
// events does.
std::vector<nlohmann::json> trace_of(const std::string& path, const std::string& kind) {
    std::ifstream in(path);
    std::vector<nlohmann::json> out;
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line);
        if (j["event"] == kind) out.push_back(j);
    }
    return out;
}

// Matches do not overlap, as each search resumes after the whole of the last one: "aa" in "aaaa"
// counts 2. `part` must not be empty, or the search would find the same place for ever.
size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

}  // namespace

TEST(NavBookRun, StartsTheBookAndOpensTheStartPathInstead) {
    TempFolder dir;
    auto plain = run_program(
        LLYFR, {"--headless", "--book", BOOK, "--data-dir", dir / "data", "--trace", dir / "a.jsonl"},
        headless_env(dir));
    EXPECT_EQ(plain.exit_code, 0) << plain.err;
    auto views = trace_of(dir / "a.jsonl", "page_view");
    // One view for the start of the book, then one for the page it opens, so index 1 is the page.
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0]["path"], "/tulka_eBook_started");
    EXPECT_EQ(views[1]["path"], "/tulka_eBook/swf/intro/intro");
    auto shown = trace_of(dir / "a.jsonl", "page_shown");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["path"], "swf/intro/intro");
    EXPECT_EQ(shown[0]["language"], "cy");
    EXPECT_TRUE(fs::exists(dir / "data/analytics.sqlite")) << "page views wait in the data folder";

    // The data folder is shared with the first run, but a trace of its own keeps the two runs'
    // events apart.
    auto started = run_program(LLYFR,
                               {"--headless", "--book", BOOK, "--data-dir", dir / "data", "--start",
                                "swf/story/page_2", "--trace", dir / "b.jsonl"},
                               headless_env(dir));
    EXPECT_EQ(started.exit_code, 0) << started.err;
    views = trace_of(dir / "b.jsonl", "page_view");
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[1]["path"], "/tulka_eBook/swf/story/page_2");
    // at(0) throws if no page was shown, so the test fails there instead of reading past an empty
    // list.
    EXPECT_EQ(trace_of(dir / "b.jsonl", "page_shown").at(0)["path"], "swf/story/page_2");
}

TEST(NavBookRun, AMalformedConfigurationShowsTheFileAndLineAndExitsTwo) {
    TempFolder dir;
    fs::copy(BOOK, dir / "book", fs::copy_options::recursive);
    // Opening the stream empties the copied settings first. start_page is never closed, so the
    // mismatch only shows at </settings> on the third line, the line number expected below.
    std::ofstream(dir / "book/xml/settings.xml")
        << "<settings>\n  <start_page path='swf/intro/intro'>\n</settings>\n";
    auto r = run_program(LLYFR, {"--headless", "--book", dir / "book", "--data-dir", dir / "data"},
                         headless_env(dir));
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("xml/settings.xml:3"), std::string::npos) << r.err;
    EXPECT_EQ(count(r.err, "The book cannot start"), 1u) << r.err;
}

// The first page has no page before it to give way to: a run that cannot show it has not
// started, whether the page came from --start or from the configuration.
TEST(NavBookRun, AFirstPageThatCannotBeShownIsAFailedStart) {
    TempFolder dir;
    fs::copy(BOOK, dir / "book", fs::copy_options::recursive);
    // The copy's configuration still names this page as its first, so the second case fails
    // without any --start.
    fs::remove_all(dir / "book/swf/intro/intro.llb");
    struct Case {
        std::string book, start, page;
    };
    const Case cases[] = {
        {BOOK, "swf/story/no_such_page", "swf/story/no_such_page"},
        {dir / "book", "", "swf/intro/intro"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.page);
        std::vector<std::string> args = {"--headless", "--book",  c.book,         "--data-dir",
                                         dir / "data", "--trace", dir / "t.jsonl"};
        // An empty `start` leaves the option out, and the page then comes from the configuration.
        if (!c.start.empty()) args.insert(args.end(), {"--start", c.start});
        auto r = run_program(LLYFR, args, headless_env(dir));
        EXPECT_EQ(r.exit_code, 2) << r.err;
        EXPECT_EQ(count(r.err, "The book cannot start"), 1u) << r.err;
        EXPECT_EQ(count(r.err, c.page + " cannot be shown"), 1u) << r.err;
        EXPECT_TRUE(trace_of(dir / "t.jsonl", "page_shown").empty());
    }
}

TEST(NavBookRun, ABookInOneZipRunsAsItsFolderDoes) {
    TempFolder dir;
    std::vector<ZipEntry> entries;
    for (auto& e : fs::recursive_directory_iterator(BOOK)) {
        // Folders get no entries of their own; the slashes in the files' names imply them.
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        // Names are relative to the book with forward slashes, so xml/settings.xml lies at the top
        // of the zip as it does in the folder. An empty file still gives an empty entry: the
        // insertion above then sets only the stream's fail bit, and str() returns "".
        entries.push_back({fs::relative(e.path(), BOOK).generic_string(), bytes.str(), std::nullopt});
    }
    dir.write("book.zip", write_zip(entries));
    auto r = run_program(LLYFR,
                         {"--headless", "--book", dir / "book.zip", "--data-dir", dir / "data", "--start",
                          "swf/story/page_1", "--trace", dir / "t.jsonl"},
                         headless_env(dir));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    auto shown = trace_of(dir / "t.jsonl", "page_shown");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["path"], "swf/story/page_1");
    // The page's music must start as well, with its file named by its path inside the book.
    auto music = trace_of(dir / "t.jsonl", "sound_play");
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(music[0]["file"], "audio/tune_a.wav");
}
