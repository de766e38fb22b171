// The player in a real window on a virtual X display with no window manager: what the window
// shows (grabbed with ImageMagick's import), when it shows a frame at all (the trace's
// "present" events), and its layout after a resize and after F11 (the "window" events).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/RunProgram.hpp"
#include "e2e/XWindowControl.hpp"
#include "platform/render/Letterbox.hpp"
#include "platform/render/Png.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
using namespace llyfr::test;
using namespace std::chrono_literals;

namespace {

const std::string LLYFR = std::string(LLYFR_BIN_DIR) + "/llyfr";
// A page with text, arrows and shapes, whose narration is over four seconds in; music plays.
const std::string STORY_BOOK = std::string(LLYFR_TEST_DATA) + "/books/story";
const std::string PAGE = "swf/story/story_1";
constexpr double AT_REST = 5;  // seconds after the page is shown

struct Event {
    long tick = 0;
    double t = 0;
    std::string kind, line;
};

double number_after(const std::string& line, const std::string& key) {
    auto at = line.find("\"" + key + "\":");
    return at == std::string::npos ? -1 : std::atof(line.c_str() + at + key.size() + 3);
}

std::vector<Event> events_of(const std::string& trace) {
    std::vector<Event> out;
    std::istringstream in(read_file(trace));
    for (std::string line; std::getline(in, line);) {
        auto at = line.find("\"event\":\"");
        if (at == std::string::npos) continue;
        Event e;
        e.kind = line.substr(at + 9, line.find('"', at + 9) - at - 9);
        e.tick = static_cast<long>(number_after(line, "tick"));
        e.t = number_after(line, "t");
        e.line = line;
        out.push_back(e);
    }
    return out;
}

// Waits until the trace has an event of `kind` (and `with` in its line); its time, or -1.
double wait_for(const std::string& trace, const std::string& kind, const std::string& with = {},
                std::chrono::seconds limit = 30s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        for (auto& e : events_of(trace))
            if (e.kind == kind && e.line.find(with) != std::string::npos) return e.t;
        std::this_thread::sleep_for(20ms);
    }
    return -1;
}

// The player's window as X shows it.
std::optional<Image> grab(const std::string& display, const TempFolder& dir) {
    std::string file = dir / "grab.png";
    auto r = run_program(find_on_path("import"), {"-display", display, "-window", "llyfr", "png:" + file}, {},
                         20s);
    if (r.exit_code != 0) return std::nullopt;
    auto img = read_png(file);
    if (!img) return std::nullopt;
    return std::move(*img);
}

uint32_t rgb(uint32_t pixel) { return pixel & 0xFFFFFF; }

long differing_rgb(const Image& a, const Image& b, int bx = 0, int by = 0) {
    long n = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) n += rgb(a.pixel(x + bx, y + by)) != rgb(b.pixel(x, y));
    return n;
}

class WindowRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (find_on_path("Xvfb").empty() || find_on_path("import").empty())
            GTEST_SKIP() << "Xvfb and ImageMagick's import are needed (scripts/setup installs them)";
        // 1280 x 1024: the window opens at the design size, 1024 x 768, at scale 1.
        _display.emplace("1280x1024x24");
        if (_display->name().empty()) GTEST_SKIP() << "Xvfb did not start";
    }
    std::map<std::string, std::optional<std::string>> env() const {
        std::map<std::string, std::optional<std::string>> e = {{"DISPLAY", _display->name()},
                                                               {"WAYLAND_DISPLAY", std::nullopt},
                                                               {"LLYFR_GPU", std::nullopt},
                                                               {"XDG_STATE_HOME", dir / "state"}};
#ifdef LLYFR_SANITIZED
        // SDL loads and unloads the X11 libraries itself; what they keep is not ours to fix.
        e["ASAN_OPTIONS"] = "detect_leaks=0";
#endif
        return e;
    }
    // The page in a window, for `seconds`, with the script's extra lines after the first wait.
    Child start(const std::string& script, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {
            "--book",     STORY_BOOK, "--start", PAGE,       "--data-dir",
            dir / "data", "--trace",  trace,     "--script", dir.write("s.txt", script)};
        for (auto& a : extra) args.push_back(a);
        return Child(LLYFR, args, env());
    }
    const std::string& display() const { return _display->name(); }
    // Another virtual screen in place of the first (`size`: width x height x depth, as Xvfb
    // takes it); false if it did not start.
    bool use_screen(const std::string& size) {
        _display.reset();
        _display.emplace(size);
        return !_display->name().empty();
    }
    // The page at rest in a headless run: what the window must show.
    void shot_at_rest(std::optional<Image>& out) {
        auto shot =
            run_program(LLYFR,
                        {"--headless", "--book", STORY_BOOK, "--start", PAGE, "--data-dir", dir / "hdata",
                         "--shots", dir / "shots", "--script",
                         dir.write("h.txt", "wait " + std::to_string(AT_REST) + "\nshot rest\nquit\n")},
                        {{"DISPLAY", std::nullopt}, {"XDG_STATE_HOME", dir / "state"}});
        ASSERT_EQ(shot.exit_code, 0) << shot.err;
        auto image = read_png(dir / "shots/rest.png");
        ASSERT_TRUE(image);
        out = std::move(*image);
    }

    TempFolder dir;
    std::string trace = dir / "t.jsonl";

private:
    std::optional<VirtualDisplay> _display;
};

}  // namespace

// At rest the window holds exactly the headless shot of the page and shows no frame at all; a
// turn to the next block, which slides, shows frames again; an exposure shows the whole window.
TEST_F(WindowRun, APageAtRestIsItsHeadlessShotAndCostsNoFrames) {
    std::optional<Image> headless;
    ASSERT_NO_FATAL_FAILURE(shot_at_rest(headless));

    Child app = start("wait 8\nkey Right\nwait 1\nwait 1.5\nquit\n");
    double shown = wait_for(trace, "page_shown");
    ASSERT_GE(shown, 0) << "no page in the window";
    std::this_thread::sleep_for(std::chrono::duration<double>(AT_REST + 0.5));
    auto window = grab(display(), dir);
    ASSERT_TRUE(window) << "import could not grab the window";
    ASSERT_EQ(window->width(), 1024);
    ASSERT_EQ(window->height(), 768);
    EXPECT_EQ(differing_rgb(*window, *headless), 0);

    XWindowControl x(display(), "llyfr");
    ASSERT_TRUE(x.found());
    // Once the text has slid to the next block, as if a window that covered ours went away.
    ASSERT_GE(wait_for(trace, "script", "wait 1.5"), 0);
    std::this_thread::sleep_for(500ms);
    x.expose();
    ASSERT_GE(wait_for(trace, "script", "quit"), 0);
    app.stop(10s);

    double turn = -1;
    int at_rest = 0, after_turn = 0, whole_after_expose = 0, redrawn_after_expose = 0;
    for (auto& e : events_of(trace)) {
        if (e.kind == "script" && e.line.find("key Right") != std::string::npos) turn = e.t;
        if (e.kind != "present") continue;
        if (e.t > shown + AT_REST && e.t < shown + AT_REST + 2.5) ++at_rest;
        if (turn >= 0 && e.t > turn) ++after_turn;
        if (turn >= 0 && e.t > turn + 1.5 && e.line.find("\"whole\":true") != std::string::npos) {
            ++whole_after_expose;
            if (e.line.find("\"pixels\":" + std::to_string(1024 * 768) + ",") != std::string::npos)
                ++redrawn_after_expose;
        }
    }
    EXPECT_EQ(at_rest, 0) << "a page at rest shows no frame";
    EXPECT_GT(after_turn, 10) << "the text sliding to the next block shows frames";
    EXPECT_GE(whole_after_expose, 1) << "an exposure shows the whole window";
    // What the window lost is still in our pixels: shown again, not drawn again.
    EXPECT_EQ(redrawn_after_expose, 0) << "an exposure draws the whole frame anew";
}

// With --gpu the frames go through a texture and the window shows the same.
TEST_F(WindowRun, ThroughATextureThePageLooksTheSame) {
    std::optional<Image> headless;
    ASSERT_NO_FATAL_FAILURE(shot_at_rest(headless));
    Child app = start("wait 7\nquit\n", {"--gpu"});
    ASSERT_GE(wait_for(trace, "page_shown"), 0);
    std::this_thread::sleep_for(std::chrono::duration<double>(AT_REST + 0.5));
    auto window = grab(display(), dir);
    ASSERT_TRUE(window);
    ASSERT_EQ(window->width(), 1024);
    EXPECT_EQ(differing_rgb(*window, *headless), 0);
    app.stop(10s);
    EXPECT_GE(wait_for(trace, "window", "\"direct\":false", 1s), 0);
}

// Pixels that differ in a channel by more than `most` (what a screen of fewer bits per channel
// cannot keep).
long differing_beyond(const Image& a, const Image& b, int most) {
    long n = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            for (int shift : {0, 8, 16}) {
                const int ca = (a.pixel(x, y) >> shift) & 0xFF, cb = (b.pixel(x, y) >> shift) & 0xFF;
                if (std::abs(ca - cb) > most) {
                    ++n;
                    break;
                }
            }
    return n;
}

// On a screen of 16 bits a pixel the frame is drawn in one of our own and its damage copied into
// the window, which shows the page as far as 16 bits keep it. On one of 8 bits neither the
// window's own surface nor a texture can be had: the run says so, goes on without a window and
// ends as its script asks, rather than showing a black window or stopping.
TEST_F(WindowRun, OnScreensOfFewerBitsThePageShowsOrTheRunSaysWhyAndGoesOn) {
    std::optional<Image> headless;
    ASSERT_NO_FATAL_FAILURE(shot_at_rest(headless));
    if (!use_screen("1280x1024x16")) GTEST_SKIP() << "Xvfb did not start at 16 bits";
    {
        Child app = start("wait 7\nquit\n");
        ASSERT_GE(wait_for(trace, "page_shown"), 0);
        std::this_thread::sleep_for(std::chrono::duration<double>(AT_REST + 0.5));
        auto window = grab(display(), dir);
        ASSERT_TRUE(window);
        ASSERT_EQ(window->width(), 1024);
        // Five bits of red and blue, six of green, widened again by the grab: each channel
        // within 12 of the page's (a black or scrambled window is far from it).
        EXPECT_EQ(differing_beyond(*window, *headless, 12), 0);
        app.stop(10s);
        EXPECT_GE(wait_for(trace, "window", "\"direct\":true", 1s), 0);
    }

    if (!use_screen("1280x1024x8")) GTEST_SKIP() << "Xvfb did not start at 8 bits";
    auto env8 = env();
    auto r = run_program(LLYFR,
                         {"--book", STORY_BOOK, "--start", PAGE, "--data-dir", dir / "data8", "--script",
                          dir.write("s8.txt", "wait 2\nquit\n")},
                         env8, 60s);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string said = r.out + r.err;
    EXPECT_NE(said.find("cannot draw into the window's own surface"), std::string::npos) << said;
    EXPECT_NE(said.find("drawing through a texture"), std::string::npos) << said;
    EXPECT_NE(said.find("no window could be opened; running headless"), std::string::npos) << said;
}

// A window made smaller keeps the design space letterboxed in it, with black bars.
TEST_F(WindowRun, AfterAResizeTheLetterboxFitsAndTheBarsAreBlack) {
    Child app = start("wait 6\nquit\n");
    ASSERT_GE(wait_for(trace, "page_shown"), 0);
    XWindowControl x(display(), "llyfr");
    ASSERT_TRUE(x.found());
    // Still inside the screen (the window stands at x 128), so all of it can be grabbed.
    x.resize(1100, 600);
    ASSERT_GE(wait_for(trace, "window", "\"width\":1100"), 0) << "the window never took its new size";
    std::this_thread::sleep_for(800ms);
    auto window = grab(display(), dir);
    ASSERT_TRUE(window);
    ASSERT_EQ(window->width(), 1100);
    Letterbox box = Letterbox::fit(1024, 768, 1100, 600);
    bool traced = false;
    for (auto& e : events_of(trace))
        traced = traced || (e.kind == "window" &&
                            e.line.find("\"letterbox\":[" + std::to_string(box.x) + ",0," +
                                        std::to_string(box.width) + ",600]") != std::string::npos);
    EXPECT_TRUE(traced) << "the layout after the resize";
    for (int y : {0, 150, 300}) {
        EXPECT_EQ(rgb(window->pixel(box.x - 1, y)), 0u) << "the left bar at " << y;
        EXPECT_EQ(rgb(window->pixel(box.x + box.width, y)), 0u) << "the right bar at " << y;
        EXPECT_EQ(rgb(window->pixel(box.x + box.width / 2, y)), 0xD8ECD0u) << "the page's ground at " << y;
    }
    app.stop(10s);
}

// F11 with no window manager: nothing grants full screen, so the page stays laid out for the
// window as it really is, and the request is dropped after a second with one log line.
TEST_F(WindowRun, FullScreenThatNobodyGrantsLeavesTheLayoutAlone) {
    Child app = start("wait 2\nkey F11\nwait 3\nkey F11\nwait 3\nquit\n");
    ASSERT_GE(wait_for(trace, "page_shown"), 0);
    for (int k = 0; k < 2; ++k) {
        // Half a second after each F11, while the request waits.
        ASSERT_GE(wait_for(trace, "script", "key F11", 30s), 0);
        double t = -1;
        int seen = 0;
        for (auto& e : events_of(trace))
            if (e.kind == "script" && e.line.find("key F11") != std::string::npos && seen++ == k) t = e.t;
        while (t < 0) {
            std::this_thread::sleep_for(20ms);
            seen = 0;
            for (auto& e : events_of(trace))
                if (e.kind == "script" && e.line.find("key F11") != std::string::npos && seen++ == k) t = e.t;
        }
        std::this_thread::sleep_for(500ms);
        auto window = grab(display(), dir);
        ASSERT_TRUE(window);
        ASSERT_EQ(window->width(), 1024) << "the window keeps its size";
        // The page fills the window from its top-left corner: no bar, no part cut off.
        EXPECT_EQ(rgb(window->pixel(5, 5)), 0xD8ECD0u) << "after F11 number " << k + 1;
        EXPECT_EQ(rgb(window->pixel(1018, 300)), 0xD8ECD0u) << "after F11 number " << k + 1;
    }
    ASSERT_GE(wait_for(trace, "script", "quit"), 0);
    app.stop(20s);
    for (auto& e : events_of(trace))
        if (e.kind == "window") {
            EXPECT_NE(e.line.find("\"letterbox\":[0,0,1024,768]"), std::string::npos) << e.line;
        }
    int refused = 0;
    for (auto& e : events_of(trace))
        refused += e.kind == "log" && e.line.find("full screen was not granted") != std::string::npos;
    EXPECT_EQ(refused, 2) << "one line for each request not granted";
}
