// Whole runs of bin/llyfr on the small story book of tests/data/books/story: text steps by
// arrows, drags and keys with their timed animations and narration, the marked word on screen
// in Welsh and English, page turns both ways, and the title and end pages.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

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

namespace {

const std::string BOOK = std::string(LLYFR_TEST_DATA) + "/books/story";
constexpr double TICK = 1.0 / 30;

// A run of the story book.
struct StoryRun : BookRun {
    StoryRun() { book = BOOK; }
    // Settings as a reader left them in an earlier run.
    void seed(const std::string& language, bool young_reader) {
        store()->set_many({{"language", language},
                           {"swipe_control", young_reader},
                           {"text_voiceover", true},
                           {"text_hightlight", true}});
    }
    std::vector<json> narrations() const {
        std::vector<json> out;
        for (auto& e : events("sound_play"))
            if (e["channel"] == "narration") out.push_back(e);
        return out;
    }
};

uint32_t rgb(const Image& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

bool yellowish(uint32_t p) {
    int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r > 235 && g > 235 && b > 150 && b < 205;
}

// The marked word on screen: behind word `k` of the first block's text (the block at y 660)
// the marking colour shows, and behind no other character.
void expect_marked_word(const Image& img, const std::string& html, size_t k) {
    TextField tf;
    lay_out_as_block(tf, html);
    const double ox = BLOCK_TEXT_X, oy = 660 + BLOCK_TEXT_Y;
    auto span = book::word_span(book::word_boundaries(book::split_characters(tf.text())), k);
    ASSERT_TRUE(span);
    std::vector<Rect> marked;
    for (size_t i = span->first; i <= span->second; ++i) {
        Rect b = *tf.char_boundaries(i);
        marked.push_back({b.x + ox, b.y + oy, b.width, b.height});
    }
    for (size_t i = 0; i < tf.length(); ++i) {
        auto box = tf.char_boundaries(i);
        if (!box) continue;
        Rect r{box->x + ox, box->y + oy, box->width, box->height};
        const bool is_marked = i >= span->first && i <= span->second;
        int yellow = 0, white = 0;
        for (int y = int(r.y); y < int(r.bottom()); ++y)
            for (int x = int(r.x); x < int(r.right()); ++x) {
                bool in_mark = std::any_of(marked.begin(), marked.end(), [&](const Rect& m) {
                    return m.contains({x + 0.5, y + 0.5});
                });
                if (!is_marked && in_mark) continue;
                yellow += yellowish(rgb(img, x, y));
                white += rgb(img, x, y) == 0xFFFFFF;
            }
        if (is_marked) {
            EXPECT_GT(yellow, 0) << "character " << i << " of " << html;
            EXPECT_EQ(white, 0) << "character " << i << " of " << html;
        } else {
            EXPECT_EQ(yellow, 0) << "character " << i << " of " << html;
        }
    }
}

// The first story page's scene shows which frame it is on: red before its first timed event,
// green after the first block's, blue after the second's, magenta after the third's.
uint32_t marker(const Image& img) { return rgb(img, 60, 60); }
constexpr uint32_t RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF, MAGENTA = 0xFF00FF;

}  // namespace

TEST(StoryBookRun, ArrowsStepTheBlocksWithTheirTimedEventsAndNarration) {
    StoryRun run;
    run.go("swf/story/story_1",
           "wait 1.8\n"
           "shot word\n"
           "drag 700 300 300 300 0.5\n"  // the young reader's pages do not drag
           "wait 0.3\n"
           "tap 1010 380\n"
           "wait 0.2\n"
           "shot text2_early\n"
           "wait 0.3\n"
           "shot text2_late\n"
           "wait 1.0\n"
           "tap 1010 380\n"
           "wait 1.5\n"
           "tap 1010 380\n"
           "wait 0.2\n"
           "tap 1010 380\n"
           "wait 1.5\n");

    EXPECT_EQ(run.steps(), (std::vector<std::string>{"swipe0", "swipe1", "swipe2", "swipe3", "swipe0"}));
    auto step_times = run.events("text_step");
    auto narr = run.narrations();
    ASSERT_GE(narr.size(), 3u);
    const char* files[3] = {"audio/cy/story_1_1.mp3", "audio/cy/story_1_2.mp3", "audio/cy/story_1_3.mp3"};
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(narr[s]["file"], files[s]);
        double delay = narr[s]["t"].get<double>() - step_times[s]["t"].get<double>();
        EXPECT_GE(delay, 1.0 - 1e-6) << "narration " << s;
        EXPECT_LE(delay, 1.0 + 2 * TICK) << "narration " << s;
    }

    // The drag changed nothing; each arrow that found a narration playing stopped it at its
    // release (a tap releases in its second tick).
    auto taps = run.command_times("tap");
    std::vector<double> cut;
    for (auto& e : run.events("sound_stop"))
        if (e["channel"] == "narration" && !e["ended"].get<bool>()) cut.push_back(e["t"]);
    ASSERT_EQ(cut.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(cut[i], taps[i] + 2 * TICK, TICK / 2) << "tap " << i;

    // Timed events: the first block's at 500 ms, the second's at 300 ms after its step.
    EXPECT_EQ(marker(run.shot("word")), GREEN);
    EXPECT_EQ(marker(run.shot("text2_early")), GREEN);
    EXPECT_EQ(marker(run.shot("text2_late")), BLUE);
    expect_marked_word(run.shot("word"), "Mae <b>Dorrik</b> yn cysgu.", 1);

    // Past the last block the page turns right: the slide takes its second, then the next page.
    auto views = run.events("page_view");
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[2]["path"], "/tulka_eBook/swf/story/story_2");
    EXPECT_NEAR(views[2]["t"].get<double>(), taps[3] + 2 * TICK, TICK / 2);
    auto shown = run.events("page_shown");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1]["path"], "swf/story/story_2");
    EXPECT_GE(shown[1]["t"].get<double>() - views[2]["t"].get<double>(), 1.0);
}

TEST(StoryBookRun, TheMarkedWordInEnglish) {
    StoryRun run;
    run.seed("en", true);
    run.go("swf/story/story_1", "wait 2.1\nshot word\n");
    auto marks = run.events("word_mark");
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks.back()["index"], 2);
    expect_marked_word(run.shot("word"), "Dorrik is <b>asleep</b> now.", 2);
}

TEST(StoryBookRun, DragsStepWithoutStepEventsAndAPageReachedBackStartsOnItsLastBlock) {
    StoryRun run;
    run.seed("cy", false);
    run.go("swf/story/story_1",
           "wait 0.5\n"
           "drag 800 300 750 300 0.5\n"  // short and slow: springs back
           "wait 1.3\n"
           "drag 900 300 550 300 1\n"  // 350 px: block 2
           "wait 1.3\n"
           "drag 700 300 620 300 0.1\n"  // 80 px in three ticks: block 3
           "wait 1.3\n"
           "drag 300 300 360 300 1\n"  // a short back swipe still brings block 2 in
           "wait 1.3\n"
           "key Space\n"
           "wait 0.2\n"
           "key Right\n"
           "key Right\n"
           "key Right\n"  // past the last block: the next page
           "wait 1.5\n"
           "key Left\n"  // back before its only block: this page again, from the left
           "wait 2.5\n");

    // Drags announce no steps: only the start, the keys and the pages arrived at do.
    EXPECT_EQ(run.steps(), (std::vector<std::string>{"swipe0", "swipe2", "swipe3", "swipe0", "swipe2"}));
    // A narration follows each block that stays current for a second. The first drag began
    // before the first narration was due and put it off to a second after its release.
    std::vector<std::string> files;
    for (auto& n : run.narrations()) files.push_back(n["file"]);
    EXPECT_EQ(files, (std::vector<std::string>{
                         "audio/cy/story_1_1.mp3",                            // block 1 sprang back
                         "audio/cy/story_1_2.mp3", "audio/cy/story_1_3.mp3",  // the two steps
                         "audio/cy/story_1_2.mp3", "audio/cy/story_1_2.mp3",  // back in, then Space
                         "audio/cy/story_1_3.mp3",                            // back from the next page
                     }));
    // A recognised swipe stops the narration that plays (block 1's, when the long drag begins).
    double long_drag = run.command_times("drag 900")[0];
    bool cut = false;
    for (auto& e : run.events("sound_stop"))
        cut = cut || (e["channel"] == "narration" && !e["ended"].get<bool>() && e["t"] > long_drag &&
                      e["t"] < long_drag + 4 * TICK);
    EXPECT_TRUE(cut);
    auto views = run.events("page_view");
    ASSERT_EQ(views.size(), 4u);
    EXPECT_EQ(views[2]["path"], "/tulka_eBook/swf/story/story_2");
    EXPECT_EQ(views[3]["path"], "/tulka_eBook/swf/story/story_1");
    // Space restarts at once.
    auto space = run.command_times("key Space");
    EXPECT_NEAR(run.narrations()[4]["t"].get<double>(), space[0] + TICK, 1.5 * TICK);
    // The block dragged back in is the one narrated and marked.
    bool block2_marked = false;
    for (auto& m : run.events("word_mark"))
        block2_marked = block2_marked || (m["field"] == "swipe_2.bubble_txt" && m["t"] > space[0] - 1);
    EXPECT_TRUE(block2_marked);
}

// A flick is judged by its speed in time: the same gestures at 30 and at 60 ticks a second give
// the same steps. Each gesture is written out move by move for the tick rate.
TEST(StoryBookRun, FlicksStepAlikeAtEveryTickRate) {
    struct Gesture {
        const char* what;
        std::vector<double> moves;  // x, one every 1/30 s after the press, at y 300
        double release_after;       // seconds after the last move
    };
    const Gesture gestures[] = {
        {"14 px every 1/30 s: springs back", {786, 772, 758, 744, 730}, 1 / 30.0},
        {"released 150 ms after the last move: springs back", {780, 760, 740, 720, 700}, 0.15},
        {"20 px every 1/30 s, released 1/30 s after the last move: block 2",
         {780, 760, 740, 720, 700},
         1 / 30.0},
        {"16 px in the last 1/30 s after a pause: block 3",
         {790, 790, 790, 790, 790, 790, 790, 790, 774},
         1 / 30.0},
    };
    std::vector<std::string> heard[2];
    for (int r = 0; r < 2; ++r) {
        const int fps = r == 0 ? 30 : 60;
        // `seconds` of script time, less the tick its own command takes.
        auto wait_after = [fps](double seconds) {
            const long ticks = std::lround(seconds * fps) - 1;
            return ticks > 0 ? "wait " + std::to_string(double(ticks) / fps) + "\n" : std::string();
        };
        std::string script = "wait 0.5\n";
        for (auto& g : gestures) {
            script += "press 800 300\n" + wait_after(1 / 30.0);
            for (size_t i = 0; i < g.moves.size(); ++i) {
                script += "move " + std::to_string(g.moves[i]) + " 300\n";
                if (i + 1 < g.moves.size()) script += wait_after(1 / 30.0);
            }
            script += wait_after(g.release_after) + "release " + std::to_string(g.moves.back()) + " 300\n";
            script += "wait 1.3\n";
        }
        StoryRun run;
        run.seed("cy", false);
        run.go("swf/story/story_1", script, {"--fps", std::to_string(fps)});
        for (auto& n : run.narrations()) heard[r].push_back(n["file"]);
        EXPECT_EQ(run.events("page_view").size(), 2u) << fps << " ticks a second: no page turned";
    }
    // After each gesture, the narration of the block it left current.
    EXPECT_EQ(heard[0], (std::vector<std::string>{"audio/cy/story_1_1.mp3", "audio/cy/story_1_1.mp3",
                                                  "audio/cy/story_1_2.mp3", "audio/cy/story_1_3.mp3"}));
    EXPECT_EQ(heard[1], heard[0]);
}

TEST(StoryBookRun, TitleListenWaitsForTheTitleAndReadSilencesTheBook) {
    StoryRun listen;
    listen.go("swf/story/title", "wait 0.3\ntap 300 550\nwait 2.5\n");
    auto music = listen.events("sound_play");
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(music[0]["file"], "audio/cy/title.mp3");
    auto views = listen.events("page_view");
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[2]["path"], "/tulka_eBook/swf/story/story_1");
    EXPECT_GE(views[2]["t"].get<double>(), music[0]["t"].get<double>() + 1.5 - TICK)
        << "after the title's end";

    StoryRun read;
    read.go("swf/story/title", "wait 0.3\ntap 700 550\nwait 2.5\n");
    views = read.events("page_view");
    ASSERT_EQ(views.size(), 3u);
    EXPECT_NEAR(views[2]["t"].get<double>(), 0.3 + 2 * TICK, TICK);
    auto narr = read.narrations();
    ASSERT_EQ(narr.size(), 1u);
    EXPECT_EQ(narr[0]["volume"], 0.0);
    auto marks = read.events("word_mark");
    ASSERT_FALSE(marks.empty());
    for (auto& m : marks) EXPECT_EQ(m["shown"], false);
}

TEST(StoryBookRun, TheEndPageLeadsToTheBonesPageOrBackToTheStart) {
    StoryRun bones;
    bones.go("swf/story/end", "wait 0.3\ntap 300 550\nwait 1.5\n");
    auto views = bones.events("page_view");
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[2]["path"], "/tulka_eBook/swf/story/bones");

    StoryRun start;
    start.go("swf/story/end", "wait 0.3\ntap 700 550\nwait 0.5\n");
    auto shown = start.events("page_shown");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1]["path"], "swf/story/story_1");
    EXPECT_LT(shown[1]["t"].get<double>() - 0.3, 0.3) << "no slide";
}

// The title and end pages draw their words red in Welsh (frame 1) and blue in English (frame
// 2). Turning to them in English, the preview sliding in already shows the English frames.
TEST(StoryBookRun, PagesSlidingInShowTheLanguageOfTheBook) {
    const uint32_t WELSH = 0xC03030, ENGLISH = 0x3050C0;
    auto count = [](const Image& img, uint32_t colour) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += rgb(img, x, y) == colour;
        return n;
    };
    struct Turn {
        const char* what;
        const char* start;
        const char* keys;
    } turns[] = {
        {"back to the title", "swf/story/story_1", "key Left\n"},
        {"on to the end", "swf/story/story_2", "key Right\nkey Right\n"},
    };
    for (auto& t : turns) {
        SCOPED_TRACE(t.what);
        StoryRun run;
        run.seed("en", true);
        run.go(t.start, std::string("wait 0.5\n") + t.keys + "wait 0.5\nshot turning\n");
        ASSERT_EQ(run.events("page_view").size(), 3u) << "the turn has begun";
        Image shot = run.shot("turning");
        EXPECT_EQ(count(shot, WELSH), 0);
        EXPECT_GT(count(shot, ENGLISH), 5000);
    }
}
