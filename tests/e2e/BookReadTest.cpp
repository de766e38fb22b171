// The whole sample book read headless, the way a child who taps "listen" hears it: the intro,
// the title, then no input at all while the book reads itself, every story page and the end
// page, in Welsh and in English. The trace must show every page, every block's narration in
// order and every word marked, and no page turned before its last narration had ended.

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
#include "e2e/SampleBookScript.hpp"
#include "platform/audio/SoundLoader.hpp"
#include "platform/text/HtmlText.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
using namespace llyfr::book;

namespace {

const std::string BOOK = test::sample_book();
using Page = test::SamplePage;
using Block = test::SampleBlock;

std::vector<Page> story(const std::string& lang) {
    auto pages = test::sample_story(lang);
    for (auto& p : pages)
        for (auto& b : p.blocks) EXPECT_TRUE(SoundLoader::load_file(BOOK + "/" + b.sound).ok()) << b.sound;
    return pages;
}

std::string script_for(const std::vector<Page>& pages, bool switch_to_english) {
    return test::sample_reading_script(pages, switch_to_english);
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
    std::vector<std::string> narrations;
    std::map<std::string, std::set<int>> marked;  // page + field -> word indices
    // Each story page's turn and the end of the narration heard last before it, seconds.
    std::vector<std::pair<double, double>> turns;
    double narration_end = -1;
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
            if (t.fields["channel"] == "narration") narrations.push_back(t.fields["file"]);
        } else if (t.event == "sound_stop") {
            if (t.fields["channel"] == "narration" && t.fields["ended"] == "true")
                narration_end = std::atof(t.fields["t"].c_str());
        } else if (t.event == "page_view") {
            const std::string& path = t.fields["path"];
            if (path.find("/swf/story/story_") != std::string::npos ||
                path.find("/swf/story/end") != std::string::npos)
                if (narration_end >= 0) turns.emplace_back(std::atof(t.fields["t"].c_str()), narration_end);
        } else if (t.event == "word_mark") {
            marked[current + " " + t.fields["field"]].insert(std::atoi(t.fields["index"].c_str()));
        }
    }
    std::vector<std::string> expected = {"swf/intro/intro", "swf/story/title"};
    if (lang == "en") expected.push_back("swf/story/title");  // rebuilt in English
    for (const Page& p : pages) expected.push_back(p.path);
    EXPECT_EQ(shown, expected);
    std::vector<std::string> in_order;
    for (const Page& p : pages)
        for (const Block& b : p.blocks) in_order.push_back(b.sound);
    EXPECT_EQ(narrations, in_order) << lang << ": each block once, in order, with no input after listen";
    EXPECT_EQ(turns.size(), pages.size() - 1) << lang << ": every story page turned by itself";
    for (auto& [turn, end] : turns) EXPECT_GE(turn - end, 1.5) << lang << ": a page turned at " << turn;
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
