// Whole runs of bin/llyfr with the read-along helps: word taps on a copy of the small story book
// that turns them on, the same book without them (nothing changes), read to me paused by a tap
// and turned off by "read" on the sample book, and the sample book's marked word on screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "book/settings/GlobalVars.hpp"
#include "book/text/HighlightStamps.hpp"
#include "e2e/BookRun.hpp"
#include "e2e/StoryBlock.hpp"
#include "platform/render/Png.hpp"
#include "platform/store/KeyValueStore.hpp"
#include "platform/text/TextField.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
using namespace llyfr::test;
using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

const std::string STORY = std::string(LLYFR_TEST_DATA) + "/books/story";
const std::string SAMPLE = std::string(LLYFR_BUILD_DIR) + "/books/sample";
constexpr double TICK = 1.0 / 30;

// Story page 2 of the copy: a first block of two lines at y 340 (its first word reaches under the
// back arrow once grown) and a second block without word times.
const char* PAGE_2_TEXT = "Y ŵyn bach yn chwarae yn y cae mawr gwyrdd gyda Dorrik a'r ci defaid heddiw.";

struct ReadRun : BookRun {
    // A copy of the story book with `elements` in its configuration and page 2 made for taps.
    // `text_x`: where the blocks' text field stands in its bubble (which begins at x 12).
    void story_book(const std::string& elements, int text_x = 40) {
        book = dir / "book";
        fs::copy(STORY, book, fs::copy_options::recursive);
        if (text_x != 40) {
            std::string library = read_file(book + "/library.llb/bundle.json");
            const std::string at = R"("name": "bubble_txt", "x": 40)";
            library.replace(library.find(at), at.size(),
                            R"("name": "bubble_txt", "x": )" + std::to_string(text_x));
            std::ofstream(book + "/library.llb/bundle.json", std::ios::binary) << library;
        }
        std::string settings = read_file(book + "/xml/settings.xml");
        settings.insert(settings.rfind("</settings>"), elements + "\n");
        std::ofstream(book + "/xml/settings.xml", std::ios::binary) << settings;
        const auto words = book::word_count(book::word_boundaries(book::split_characters(PAGE_2_TEXT)));
        std::string stamps;
        for (size_t k = 0; k < words; ++k) stamps += "w:" + std::to_string(100 + 100 * k) + ",";
        stamps += "undefined:" + std::to_string(100 + 100 * words) + ",";
        std::ofstream(book + "/swf/story/story_2_cy.xml", std::ios::binary)
            << "<settings><page type=\"BasicPage\"/><texts>\n"
            << "<text pos_y=\"340\"><![CDATA[" << PAGE_2_TEXT << "]]></text>\n"
            << "<text><![CDATA[Heb amseroedd.]]></text></texts><voice_overs>\n"
            << "<voice_over object_path=\"audio/cy/story_2_1.mp3\" highlight_stamps=\"" << stamps << "\"/>\n"
            << "<voice_over object_path=\"audio/cy/story_1_2.mp3\"/>\n"
            << "</voice_overs></settings>\n";
    }
    void seed(bool young_reader, std::optional<bool> auto_read = {}) {
        auto store = this->store();
        store->set("language", "cy");
        store->set("swipe_control", young_reader);
        if (auto_read) store->set("auto_read", *auto_read);
    }
};

// Where word `k` of a block's text lies on the stage, the block at y `block_y` (its text at
// `text_x`): the middle of its first character's box, and that box.
struct WordAt {
    Point middle;
    Rect box;
};
WordAt word_at(const std::string& html, size_t k, double block_y = 660, double text_x = BLOCK_TEXT_X) {
    TextField tf;
    lay_out_as_block(tf, html);
    auto span = book::word_span(book::word_boundaries(book::split_characters(tf.text())), k);
    Rect b = *tf.char_boundaries(span->first);
    b = {b.x + text_x, b.y + block_y + BLOCK_TEXT_Y, b.width, b.height};
    return {{b.x + b.width / 2, b.y + b.height / 2}, b};
}

int tap_x(Point p) { return static_cast<int>(std::lround(p.x)); }
int tap_y(Point p) { return static_cast<int>(std::lround(p.y)); }
std::string tap(Point p) { return "tap " + std::to_string(tap_x(p)) + " " + std::to_string(tap_y(p)) + "\n"; }

bool marked(uint32_t argb) {
    int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return r > 235 && g > 235 && b > 150 && b < 205;
}
size_t marked_pixels(const Image& img, int y0, int y1) {
    size_t n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < img.width(); ++x) n += marked(img.pixel(x, y));
    return n;
}

}  // namespace

// [SECTION] word taps

TEST(ReadAlongRun, ATappedWordPlaysItsPartOfTheNarrationMarkedWhileItPlays) {
    const std::string block_1 = "Mae <b>Dorrik</b> yn cysgu.";
    // The second line's first word of page 2's first block.
    size_t second_line = 0;
    for (size_t k = 1; second_line == 0; ++k)
        if (word_at(PAGE_2_TEXT, k, 340).box.y > word_at(PAGE_2_TEXT, 0, 340).box.bottom() - 1)
            second_line = k;
    struct Case {
        const char* what;
        const char* page;
        std::string before;  // script before the tap (the tap comes at 0.5 s unless said)
        std::string gesture;
        bool young_reader = true;
        // The word_tap expected (none: block 0); the part's start and end, milliseconds.
        int block = 0, word = 0;
        std::string text;
        double start = 0, end = 0;
        int text_x = 40;
    } cases[] = {
        {"the first word", "swf/story/story_1", "wait 0.5\n", tap(word_at(block_1, 0).middle), true, 1, 0,
         "Mae", 170, 500},
        {"a middle word", "swf/story/story_1", "wait 0.5\n", tap(word_at(block_1, 2).middle), true, 1, 2,
         "yn", 770, 1100},
        // The text's last character belongs to no word, as the narration marks them.
        {"the last word: to the end time", "swf/story/story_1", "wait 0.5\n", tap(word_at(block_1, 3).middle),
         true, 1, 3, "cysgu", 1070, 1400},
        {"a word on the second line", "swf/story/story_2", "wait 0.5\n",
         tap(word_at(PAGE_2_TEXT, second_line, 340).middle), true, 1, int(second_line), "",
         70.0 + 100 * second_line, 200.0 + 100 * second_line},
        {"a Welsh word with ŵ", "swf/story/story_2", "wait 0.5\n", tap(word_at(PAGE_2_TEXT, 1, 340).middle),
         true, 1, 1, "ŵyn", 170, 300},
        {"during the narration, which stops", "swf/story/story_1", "wait 1.5\n",
         tap(word_at(block_1, 1).middle), true, 1, 1, "Dorrik", 470, 800},
        // The text flush with the bubble's edge: the first word's area, grown, reaches past the
        // bubble over the back arrow, which keeps its tap there.
        {"the back arrow beside the bubble, in a word's grown area: the arrow's", "swf/story/story_2",
         "wait 0.5\n", "tap 6 380\n", true, 0, 0, "", 0, 0, 12},
        {"a drag that starts on a word: a swipe", "swf/story/story_1", "wait 0.5\n",
         "drag " + std::to_string(tap_x(word_at(block_1, 1).middle)) + " " +
             std::to_string(tap_y(word_at(block_1, 1).middle)) + " " +
             std::to_string(tap_x(word_at(block_1, 1).middle) + 350) + " " +
             std::to_string(tap_y(word_at(block_1, 1).middle)) + " 0.3\n",
         false},
        {"a block without word times", "swf/story/story_2", "wait 0.2\nkey Right\nwait 0.5\n",
         tap(word_at("Heb amseroedd.", 0).middle)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReadRun run;
        run.story_book(R"(<read_along word_tap="yes"/>)", c.text_x);
        run.seed(c.young_reader);
        run.go(c.page, c.before + c.gesture + "wait 0.05\nshot during\nwait 1\nshot after\n");
        double tapped = 0;
        for (auto& e : run.events("script"))
            if (e["command"].get<std::string>().rfind("tap", 0) == 0 ||
                e["command"].get<std::string>().rfind("drag", 0) == 0)
                tapped = e["t"];
        auto taps = run.events("word_tap");
        if (c.block == 0) {
            EXPECT_TRUE(taps.empty()) << taps.front().dump();
            for (auto& p : run.events("sound_play", tapped)) EXPECT_NE(p["channel"], "word");
            if (std::string(c.what).find("arrow") != std::string::npos) {
                auto views = run.events("page_view", tapped);
                ASSERT_FALSE(views.empty()) << "the arrow stepped back";
                EXPECT_EQ(views[0]["path"], "/tulka_eBook/swf/story/story_1");
            }
            continue;
        }
        ASSERT_EQ(taps.size(), 1u);
        EXPECT_EQ(taps[0]["block"], c.block);
        EXPECT_EQ(taps[0]["word"], c.word);
        if (!c.text.empty()) {
            EXPECT_EQ(taps[0]["text"], c.text);
        }
        const double at = taps[0]["t"];
        EXPECT_LE(at - tapped, 3 * TICK) << "the tap's release";
        std::vector<json> words;
        for (auto& p : run.events("sound_play", at - 1e-9))
            if (p["channel"] == "word") words.push_back(p);
        ASSERT_EQ(words.size(), 1u);
        EXPECT_EQ(words[0]["t"], at) << "at once: the narration was loaded with its block";
        EXPECT_DOUBLE_EQ(words[0]["start"].get<double>(), c.start);
        EXPECT_DOUBLE_EQ(words[0]["end"].get<double>(), c.end);
        EXPECT_EQ(words[0]["volume"], 1.0);
        auto marks = run.events("word_mark", at - 1e-9);
        ASSERT_FALSE(marks.empty());
        EXPECT_EQ(marks[0]["index"], c.word);
        EXPECT_EQ(marks[0]["field"], "swipe_" + std::to_string(c.block) + ".bubble_txt");
        for (auto& m : marks) EXPECT_LT(m["t"].get<double>(), at + 1e-9) << "that word alone";
        if (std::string(c.what).rfind("during", 0) == 0) {
            bool stopped = false;
            for (auto& s : run.events("sound_stop", tapped))
                stopped |= s["channel"] == "narration" && !s["ended"].get<bool>() && s["t"] <= at;
            EXPECT_TRUE(stopped);
        }
        const int top = c.page == std::string("swf/story/story_2") ? 340 : 660;
        EXPECT_GT(marked_pixels(run.shot("during"), top, top + 100), 50u);
        EXPECT_EQ(marked_pixels(run.shot("after"), top, top + 100), 0u) << "cleared once the word has played";
    }
}

// The story book as it is, without the element: taps on words, "listen" and narration are what
// they always were.
TEST(ReadAlongRun, ABookWithoutTheHelpsPlaysAsBefore) {
    const std::string block_1 = "Mae <b>Dorrik</b> yn cysgu.";
    ReadRun plain;
    plain.book = STORY;
    plain.seed(true);
    plain.go("swf/story/story_1", "wait 0.5\n" + tap(word_at(block_1, 1).middle) + "wait 2\n" +
                                      tap(word_at(block_1, 2).middle) + "wait 3\n");
    // The same taps on the bubble beside the words: a page tap as any (it closes the toolbar).
    ReadRun untouched;
    untouched.book = STORY;
    untouched.seed(true);
    untouched.go("swf/story/story_1", "wait 0.5\ntap 900 740\nwait 2\ntap 900 740\nwait 3\n");
    auto without_script = [](const ReadRun& r) {
        std::vector<json> out;
        for (auto& e : r.trace)
            if (e["event"] != "script") out.push_back(e);
        return out;
    };
    EXPECT_EQ(without_script(plain), without_script(untouched)) << "a tap on a word is a tap like another";

    ReadRun listen;
    listen.book = STORY;
    listen.seed(true, true);
    listen.go("swf/story/title", "wait 0.3\ntap 300 550\nwait 12\n");
    EXPECT_EQ(listen.steps(), (std::vector<std::string>{"swipe0", "swipe0"}))
        << "the title's, then story 1's";
    for (auto& w : listen.events("store_write")) EXPECT_NE(w["key"], "auto_read");
}

// [SECTION] read to me on the sample book

TEST(ReadAlongRun, ATapMidPagePausesReadingToMeAndReadTurnsItOff) {
    ReadRun tapped;
    tapped.book = SAMPLE;
    tapped.seed(true, true);
    // Story 1 reads itself; a tap on the picture in the middle of the first narration pauses it.
    tapped.go("swf/story/story_1", "wait 2\ntap 500 250\nwait 20\n");
    EXPECT_EQ(tapped.steps(), std::vector<std::string>{"swipe0"});

    ReadRun reading;
    reading.book = SAMPLE;
    reading.seed(true, true);
    reading.go("swf/story/story_1", "wait 22\n");
    ASSERT_GE(reading.steps().size(), 3u) << "without the tap it steps on";

    ReadRun read;
    read.book = SAMPLE;
    read.seed(true, true);
    read.go("swf/story/title", "wait 1\ntap 774 660\nwait 15\n");
    bool off = false;
    for (auto& w : read.events("store_write")) off |= w["key"] == "auto_read" && w["value"] == false;
    EXPECT_TRUE(off);
    EXPECT_FALSE(read.store()->get("auto_read")->as_bool());
    EXPECT_EQ(read.steps(), (std::vector<std::string>{"swipe0", "swipe0"})) << "story 1 waits for the child";
}

// [SECTION] the mark children see

namespace {

// WCAG's relative luminance of a colour and the contrast of two.
double luminance(uint32_t argb) {
    auto channel = [](int v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((argb >> 16) & 0xFF) + 0.7152 * channel((argb >> 8) & 0xFF) +
           0.0722 * channel(argb & 0xFF);
}
double contrast(uint32_t a, uint32_t b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The most frequent colour of a region among those `which` takes.
template <class F>
uint32_t commonest(const Image& img, Rect r, F which) {
    std::map<uint32_t, int> n;
    for (int y = int(r.y); y < int(r.bottom()); ++y)
        for (int x = int(r.x); x < int(r.right()); ++x)
            if (uint32_t p = img.pixel(x, y) & 0xFFFFFF; which(p)) ++n[p];
    uint32_t best = 0;
    int most = 0;
    for (auto& [p, k] : n)
        if (k > most) best = p, most = k;
    return best;
}

}  // namespace

// Measured on screen: the sample book's mark lies behind the marked word in Welsh and English,
// its dark text reads on it at 7 : 1 or more, and it stands out from the white bubble by 1.4 : 1.
TEST(ReadAlongRun, TheSampleBooksMarkIsOneTheTextReadsWellOn) {
    for (const char* lang : {"cy", "en"}) {
        SCOPED_TRACE(lang);
        ReadRun run;
        run.book = SAMPLE;
        run.store()->set("language", lang);
        run.go("swf/story/story_1", "wait 2.2\nshot word\n");
        ASSERT_FALSE(run.events("word_mark").empty());
        const Image img = run.shot("word");
        const Rect bubble{40, 650, 820, 100};
        const uint32_t paper = commonest(img, bubble, [](uint32_t) { return true; });
        const uint32_t mark = commonest(img, bubble, [](uint32_t p) {
            return ((p >> 16) & 0xFF) > 200 && (p & 0xFF) < 160 && ((p >> 8) & 0xFF) > 150;
        });
        const uint32_t ink = commonest(img, bubble, [](uint32_t p) { return luminance(p) < 0.05; });
        ASSERT_EQ(paper, 0xFFFFFFu);
        ASSERT_NE(mark, 0u) << "a mark shows";
        ASSERT_NE(ink, 0u);
        EXPECT_GE(contrast(ink, mark), 7.0) << std::hex << ink << " on " << mark;
        EXPECT_GE(contrast(mark, paper), 1.4) << std::hex << mark;
    }
}

// Without a highlight element the marks are the plain ones, whatever else the book turns on:
// the same pixels as the book without any of the helps.
TEST(ReadAlongRun, WithoutAHighlightTheMarksAreThePlainOnes) {
    Image shots[2];
    for (int helps = 0; helps < 2; ++helps) {
        ReadRun run;
        run.story_book(helps ? R"(<read_along word_tap="yes" read_to_me="yes" duck="yes"/>)" : "");
        run.seed(true);
        run.go("swf/story/story_1", "wait 1.7\nshot word\n");
        shots[helps] = run.shot("word");
    }
    ASSERT_GT(marked_pixels(shots[0], 660, 760), 50u);
    EXPECT_TRUE(shots[0] == shots[1]);
}
