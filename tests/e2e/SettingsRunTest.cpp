// Whole runs of bin/llyfr on the built sample book through its settings screen: the gate's sum
// fixed by --seed (a first run reads it from the trace, a second one answers it), a wrong answer
// in red, the language switch under the gate doing nothing and above it rebuilding the page in
// English with the toolbar open and the narration silent, the narration and marking switches
// reaching the page, cancel, and a next run that starts with what was stored.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "e2e/BookRun.hpp"
#include "platform/render/Png.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
using namespace llyfr::test;
using json = nlohmann::json;

namespace {

const std::string BOOK = std::string(LLYFR_BUILD_DIR) + "/books/sample";
const std::string SEED = "4242";

// Open the toolbar by its handle, then its Settings button; the screen is down 0.5 s later.
const std::string OPEN_SETTINGS = "wait 1\ntap 512 20\nwait 0.7\ntap 939 43\nwait 0.8\n";
// The switches' halves (middle 860, 180 wide) and the gate's buttons.
const char* LANGUAGE_LEFT = "tap 815 120\n";
const char* VOICEOVER_ON = "tap 905 190\n";
const char* HIGHLIGHT_OFF = "tap 815 260\n";
const char* CANCEL = "tap 412 400\n";

// A run from story 1 with the gate's sum fixed by the seed.
void go(BookRun& run, const std::string& script) {
    run.options = {"--seed", SEED};
    run.go("swf/story/story_1", script);
}

// The events of the given kinds after the `script` event of line `from` and before that of line
// `to` (0: the end).
std::vector<json> between(const BookRun& run, int from, int to, std::set<std::string> kinds) {
    std::vector<json> out;
    bool on = from == 0;
    for (auto& e : run.trace) {
        if (e["event"] == "script" && e["line"] == from) on = true;
        if (e["event"] == "script" && to && e["line"] == to) break;
        if (on && kinds.count(e["event"])) out.push_back(e);
    }
    return out;
}

// Pixels of a strong red in a rectangle of a screenshot.
int red_pixels(const Image& img, Rect r) {
    int n = 0;
    for (int y = int(r.y); y < int(r.bottom()); ++y)
        for (int x = int(r.x); x < int(r.right()); ++x) {
            uint32_t p = img.pixel(x, y);
            n += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80;
        }
    return n;
}

int line_of(const std::string& script, const std::string& command) {
    int line = 1;
    for (size_t at = 0; at < script.size(); ++line) {
        size_t end = script.find('\n', at);
        if (script.compare(at, end - at, command) == 0) return line;
        at = end + 1;
    }
    return 0;
}

}  // namespace

TEST(SettingsRun, TheGateTheLanguageAndTheSwitchesInWholeRuns) {
    if (!std::filesystem::exists(BOOK + "/library.llb")) GTEST_SKIP() << "the sample book is not built";
    TempFolder dir;
    // The first run only opens the screen: its trace tells the sum the seed gives.
    BookRun probe(dir);
    go(probe, OPEN_SETTINGS + "quit\n");
    auto posed = probe.events("gate");
    ASSERT_EQ(posed.size(), 1u);
    const int a = posed[0]["a"], b = posed[0]["b"];
    std::filesystem::remove_all(dir / "data");

    const std::string script = OPEN_SETTINGS + "type 9\nkey Return\nshot wrong\n" + LANGUAGE_LEFT +
                               "key BackSpace\ntype " + std::to_string(a + b) +
                               "\nkey Return\nshot before\n" + LANGUAGE_LEFT + "wait 2\nshot after\n" +
                               VOICEOVER_ON + HIGHLIGHT_OFF + "wait 8\nquit\n";
    BookRun run(dir);
    go(run, script);
    auto states = run.events("gate");
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0]["a"], a) << "one seed, one sum";
    EXPECT_EQ(states[0]["b"], b);
    EXPECT_EQ(states[1]["state"], "wrong");
    EXPECT_EQ(states[2]["state"], "accepted");
    auto wrong = read_png(dir / "shots/wrong.png");
    ASSERT_TRUE(wrong);
    EXPECT_GT(red_pixels(*wrong, {555, 272, 90, 56}), 40) << "the wrong answer is red";

    // Under the gate the language switch does nothing.
    const int first_tap = line_of(script, "tap 815 120");
    const int backspace = line_of(script, "key BackSpace");
    EXPECT_TRUE(between(run, first_tap, backspace, {"store_write", "page_view", "page_shown"}).empty());

    // Above it, English: stored, sent, rebuilt at once with the toolbar left open.
    const int second_tap = line_of(script, "shot before") + 1;
    const int quit = line_of(script, "quit");
    auto after = between(run, second_tap, line_of(script, "shot after"),
                         {"store_write", "page_view", "page_shown", "toolbar"});
    ASSERT_EQ(after.size(), 4u) << script;
    EXPECT_EQ(after[0]["event"], "store_write");
    EXPECT_EQ(after[0]["key"], "language");
    EXPECT_EQ(after[0]["value"], "en");
    EXPECT_EQ(after[1]["path"], "/tulka_eBook_change_lang_en");
    EXPECT_EQ(after[2]["path"], "/tulka_eBook/refresh");
    EXPECT_EQ(after[3]["event"], "page_shown");
    EXPECT_EQ(after[3]["language"], "en");
    EXPECT_TRUE(between(run, second_tap, quit, {"toolbar"}).empty()) << "the toolbar stays open";

    // The rebuilt page reads silently until the narration switch is set on again; then the
    // marks go on hidden once marking is off.
    auto sounds = between(run, second_tap, 0, {"sound_play", "sound_stop"});
    auto english = [&](const json& e) { return e["file"] == "audio/en/story_1_1.mp3"; };
    auto play = std::find_if(sounds.begin(), sounds.end(),
                             [&](auto& e) { return english(e) && e["event"] == "sound_play"; });
    ASSERT_NE(play, sounds.end());
    EXPECT_EQ((*play)["volume"], 0.0);
    auto end =
        std::find_if(play, sounds.end(), [&](auto& e) { return english(e) && e["event"] == "sound_stop"; });
    ASSERT_NE(end, sounds.end());
    EXPECT_EQ((*end)["volume"], 1.0) << "the narration switch reached the playing narration";
    EXPECT_EQ((*end)["ended"], true);
    const int marks_off = line_of(script, "tap 815 260");
    auto marks_before = between(run, second_tap, marks_off, {"word_mark"});
    auto marks_after = between(run, marks_off, quit, {"word_mark"});
    ASSERT_FALSE(marks_before.empty());
    ASSERT_FALSE(marks_after.empty());
    for (auto& m : marks_before) EXPECT_EQ(m["shown"], true);
    for (auto& m : marks_after) EXPECT_EQ(m["shown"], false);

    auto before_shot = read_png(dir / "shots/before.png"), after_shot = read_png(dir / "shots/after.png");
    ASSERT_TRUE(before_shot && after_shot);
    int changed = 0;
    for (int y = 12; y < 70; ++y)
        for (int x = 300; x < 724; ++x) changed += before_shot->pixel(x, y) != after_shot->pixel(x, y);
    EXPECT_GT(changed, 200) << "the title went from Gosodiadau to Settings";

    // The next run starts as the last one left things; cancel closes the toolbar.
    const std::string next_script = OPEN_SETTINGS + CANCEL + "wait 1\nquit\n";
    BookRun next(dir);
    go(next, next_script);
    auto shown = next.events("page_shown");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0]["language"], "en");
    auto narration = next.events("sound_play");
    ASSERT_FALSE(narration.empty());
    EXPECT_EQ(narration[0]["file"], "audio/en/story_1_1.mp3");
    EXPECT_EQ(narration[0]["volume"], 1.0);
    for (auto& m : next.events("word_mark")) EXPECT_EQ(m["shown"], false);
    const int cancel = line_of(next_script, "tap 412 400");
    auto closing = between(next, cancel, 0, {"gate", "toolbar"});
    ASSERT_GE(closing.size(), 2u);
    EXPECT_EQ(closing[0]["state"], "cancelled");
    EXPECT_EQ(closing[1]["status"], "closed");
    EXPECT_TRUE(between(next, 0, 0, {"store_write"}).empty()) << "nothing is written again";
}
