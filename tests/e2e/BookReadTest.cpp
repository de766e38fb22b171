// The whole sample book read headless, the way a child who taps "listen" hears it: the intro,
// the title, every story page and the end page, in Welsh and in English. The trace must show
// every page, every block's narration and every word marked.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "book/description/PageDescription.hpp"
#include "book/text/HighlightStamps.hpp"
#include "e2e/RunProgram.hpp"
#include "platform/audio/SoundLoader.hpp"
#include "platform/text/HtmlText.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
using namespace llyfr::book;

namespace {

const std::string BOOK = std::string(LLYFR_BUILD_DIR) + "/books/sample";

struct Block {
    std::string sound;  // relative to the book
    double seconds = 0;
    size_t words = 0;
};

struct Page {
    std::string path;
    std::vector<Block> blocks;
};

std::vector<Page> story(const std::string& lang) {
    std::vector<std::string> paths;
    for (int k = 1; k <= 10; ++k) paths.push_back("swf/story/story_" + std::to_string(k));
    paths.push_back("swf/story/end");
    std::vector<Page> pages;
    for (auto& path : paths) {
        std::string rel = path + "_" + lang + ".xml";
        PageDescription d = PageDescription::parse(llyfr::test::read_file(BOOK + "/" + rel), rel, false);
        Page page{path, {}};
        for (size_t k = 0; k < d.voice_overs().size() && k < d.texts().size(); ++k) {
            Block b;
            b.sound = d.voice_overs()[k].object_path;
            SoundLoad load = SoundLoader::load_file(BOOK + "/" + b.sound);
            EXPECT_TRUE(load.ok()) << b.sound;
            b.seconds = load.ok() ? load.sound->length_ms() / 1000.0 : 5;
            std::string plain = HtmlText::plain(HtmlText::parse(d.texts()[k].text).runs);
            b.words = word_count(word_boundaries(split_characters(plain)));
            page.blocks.push_back(b);
        }
        pages.push_back(page);
    }
    return pages;
}

// Where a child taps: the title page's buttons and the right turn-page arrow.
constexpr const char* TAP_LISTEN = "tap 250 660";
constexpr const char* TAP_LANGUAGE = "tap 512 715";
constexpr const char* TAP_FORWARD = "tap 980 382";

std::string script_for(const std::vector<Page>& pages, bool switch_to_english) {
    std::ostringstream s;
    s << "wait 5\n";  // the intro, then the title
    if (switch_to_english) s << TAP_LANGUAGE << "\nwait 2\n";
    double title = SoundLoader::load_file(BOOK + std::string("/audio/") + (switch_to_english ? "en" : "cy") +
                                          "/title.mp3")
                       .sound->length_ms() /
                   1000.0;
    s << TAP_LISTEN << "\nwait " << std::ceil(title + 2) << "\n";
    for (const Page& p : pages) {
        // Each block is read a second after it becomes current; one more press after the last
        // block turns the page.
        for (const Block& b : p.blocks)
            s << "wait " << std::ceil((1.0 + b.seconds + 0.8) * 10) / 10 << "\n" << TAP_FORWARD << "\n";
        if (&p != &pages.back()) s << TAP_FORWARD << "\nwait 2\n";
    }
    s << "quit\n";
    return s.str();
}

struct TraceLine {
    std::string event;
    std::map<std::string, std::string> fields;
};

// Values of one flat JSON object line (strings unescaped for the characters the trace uses).
TraceLine parse_line(const std::string& line) {
    TraceLine t;
    size_t i = 0;
    auto skip = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == ',' || line[i] == '{' || line[i] == '}')) ++i;
    };
    auto string_at = [&] {
        std::string out;
        ++i;
        while (i < line.size() && line[i] != '"') {
            if (line[i] == '\\' && i + 1 < line.size()) ++i;
            out += line[i++];
        }
        ++i;
        return out;
    };
    while (i < line.size()) {
        skip();
        if (i >= line.size() || line[i] != '"') break;
        std::string key = string_at();
        ++i;  // ':'
        std::string value;
        if (i < line.size() && line[i] == '"')
            value = string_at();
        else {
            while (i < line.size() && line[i] != ',' && line[i] != '}') value += line[i++];
        }
        t.fields[key] = value;
    }
    t.event = t.fields["event"];
    return t;
}

void read_book_in(const std::string& lang) {
    test::TempFolder tmp;
    std::vector<Page> pages = story(lang);
    std::string script = tmp.write("read.txt", script_for(pages, lang == "en"));
    std::string trace = tmp / "trace.jsonl";
    test::ProgramResult run = test::run_program(
        std::string(LLYFR_BIN_DIR) + "/llyfr",
        {"--headless", "--book", BOOK, "--data-dir", tmp / "data", "--script", script, "--trace", trace}, {},
        std::chrono::seconds(240));
    ASSERT_EQ(run.exit_code, 0) << run.err;

    std::vector<std::string> shown;
    std::string current, last_language;
    std::set<std::string> played;
    std::map<std::string, std::set<int>> marked;  // page + field -> word indices
    std::istringstream lines(llyfr::test::read_file(trace));
    for (std::string line; std::getline(lines, line);) {
        TraceLine t = parse_line(line);
        if (t.event == "page_shown") {
            current = t.fields["path"];
            if (current != "swf/intro/intro" && current != "swf/story/title") {
                EXPECT_EQ(t.fields["language"], lang) << line;
            }
            // The same page in the other language is a page of its own.
            if (shown.empty() || shown.back() != current || t.fields["language"] != last_language)
                shown.push_back(current);
            last_language = t.fields["language"];
        } else if (t.event == "sound_play") {
            played.insert(t.fields["file"]);
        } else if (t.event == "word_mark") {
            marked[current + " " + t.fields["field"]].insert(std::atoi(t.fields["index"].c_str()));
        }
    }
    std::vector<std::string> expected = {"swf/intro/intro", "swf/story/title"};
    if (lang == "en") expected.push_back("swf/story/title");  // rebuilt in English
    for (const Page& p : pages) expected.push_back(p.path);
    EXPECT_EQ(shown, expected);
    for (const Page& p : pages) {
        for (size_t k = 0; k < p.blocks.size(); ++k) {
            const Block& b = p.blocks[k];
            bool heard = false;
            for (auto& f : played) heard |= f.find(b.sound) != std::string::npos;
            EXPECT_TRUE(heard) << lang << ": " << b.sound << " never played";
            auto& words = marked[p.path + " swipe_" + std::to_string(k + 1) + ".bubble_txt"];
            EXPECT_EQ(words.size(), b.words) << lang << ": " << p.path << " block " << k + 1;
        }
    }
}

}  // namespace

TEST(SampleBookRead, TheWholeStoryIsReadAloudInWelsh) { read_book_in("cy"); }
TEST(SampleBookRead, TheWholeStoryIsReadAloudInEnglish) { read_book_in("en"); }
