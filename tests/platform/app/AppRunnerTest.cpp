/*
 * Runs whole sessions of AppRunner and judges them from outside, by exit status, saved pictures
 * and the trace. A test builds a RunOptions, starting from headless(), and hands the runner a
 * factory that makes a small AppContent. A content that reports back does so through pointers to
 * the test's own locals, so those must outlive run(). Pictures and traces are read once run() has
 * returned.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Platform.hpp"
#include "platform/app/AppRunner.hpp"
#include "platform/app/MessageScreen.hpp"
#include "platform/display/Shape.hpp"
#include "platform/input/PointerEvent.hpp"
#include "platform/render/Png.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
namespace fs = std::filesystem;

namespace {

using TempDir = llyfr::test::TempFolder;

void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A red square at (100, 100) that turns green when tapped, and a tick counter.
class ButtonContent final : public AppContent {
public:
    explicit ButtonContent(int* ticks = nullptr, bool* shut = nullptr) : _ticks(ticks), _shut(shut) {}
    void start(AppHost& host) override {
        Platform& p = host.platform();
        auto button = std::make_shared<Container>();
        auto face = std::make_shared<Shape>();
        paint(*face, 0xFF0000);
        button->add_child(face);
        button->set_position(100, 100);
        p.stage().add_child(button);
        _tap = button->add_event_listener(pointer::TAP, [face](Event&) { paint(*face, 0x00FF00); });
        // This callback uses the content itself, which is why shutdown() disconnects it before the
        // content can go away.
        if (_ticks) _tick = p.scheduler().on_tick([this] { ++*_ticks; });
    }
    void shutdown() override {
        _tap.disconnect();
        _tick.disconnect();
        if (_shut) *_shut = true;
    }

private:
    // Clearing first drops the old fill, so the square holds one colour at a time. Local 0 to 50
    // plus the button's position of 100 covers 100 to 150 on the stage: a tap at 125 hits it, a
    // pixel at 120 shows it and one at 10 does not.
    static void paint(Shape& s, uint32_t rgb) {
        s.clear();
        s.begin_fill(Color::rgb(rgb));
        s.draw_rect(0, 0, 50, 50);
        s.end_fill();
    }
    int* _ticks;
    bool* _shut;
    Connection _tap, _tick;
};

class FailingContent final : public AppContent {
public:
    // False fails inside start() itself, true half a second of virtual time after start() has
    // returned.
    explicit FailingContent(bool later) : _later(later) {}
    void start(AppHost& host) override {
        if (!_later) return host.fail_startup("No book found at /nowhere");
        _call =
            host.platform().scheduler().call_later(0.5, [&host] { host.fail_startup("Broken settings"); });
    }

private:
    bool _later;
    Connection _call;
};

// An empty script writes no file and leaves script_file unset, which is how a test asks for a run
// without a script.
RunOptions headless(const TempDir& dir, const std::string& script = {}) {
    RunOptions o;
    o.headless = true;
    o.shots_dir = dir / "shots";
    o.trace_file = dir / "trace.jsonl";
    if (!script.empty()) {
        write(dir / "script.txt", script);
        o.script_file = dir / "script.txt";
    }
    return o;
}

// An unreadable picture is reported as a failure and gives 0, which is fully transparent and so
// matches none of the opaque colours the tests expect.
uint32_t shot_pixel(const TempDir& dir, const std::string& name, int x, int y) {
    auto img = read_png(dir / ("shots/" + name));
    EXPECT_TRUE(img) << name;
    return img ? img->pixel(x, y) : 0;
}

}  // namespace

TEST(AppRunner, ScriptTapsWhatIsDrawnAndShotsShowIt) {
    TempDir dir;
    bool shut = false;
    AppRunner runner(headless(dir, "shot before\ntap 125 125\nshot after\n"),
                     [&] { return std::make_unique<ButtonContent>(nullptr, &shut); });
    EXPECT_EQ(runner.run(), 0);
    EXPECT_TRUE(shut);
    EXPECT_EQ(shot_pixel(dir, "before.png", 120, 120), 0xFFFF0000u);
    EXPECT_EQ(shot_pixel(dir, "after.png", 120, 120), 0xFF00FF00u);
    EXPECT_EQ(shot_pixel(dir, "after.png", 10, 10), 0xFFFFFFFFu);  // the screen's white
    EXPECT_TRUE(fs::exists(dir / "shots/end.png"));

    std::string trace = llyfr::test::read_file(dir / "trace.jsonl");
    // The tap is on the second line yet still falls in tick 0, since the shot before it takes no
    // tick.
    EXPECT_NE(trace.find(R"({"tick":0,"t":0.0,"event":"script","line":2,"command":"tap 125 125"})"),
              std::string::npos)
        << trace;
    EXPECT_NE(trace.find(R"("event":"shot","file":"after.png")"), std::string::npos) << trace;
}

TEST(AppRunner, SameScriptTwiceGivesTheSameBytes) {
    const char* script = "wait 0.2\ndrag 100 100 400 300 0.5\ntap 120 120\nshot a\nwait 1\nshot b\n";
    // Two folders with different paths: the traces can only match if the folder's own path stays
    // out of them.
    TempDir one, two;
    for (auto* d : {&one, &two}) {
        AppRunner runner(headless(*d, script), [] { return std::make_unique<ButtonContent>(); });
        ASSERT_EQ(runner.run(), 0);
    }
    for (auto name : {"shots/a.png", "shots/b.png", "shots/end.png", "trace.jsonl"}) {
        std::string a = llyfr::test::read_file(one / name), b = llyfr::test::read_file(two / name);
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_EQ(a, b) << name;
    }
}

TEST(AppRunner, HeadlessWithoutScriptRunsTenSecondsOfVirtualTime) {
    TempDir dir;
    int ticks = 0;
    RunOptions o = headless(dir);
    o.fps = 20;
    AppRunner runner(o, [&] { return std::make_unique<ButtonContent>(&ticks); });
    EXPECT_EQ(runner.run(), 0);
    EXPECT_EQ(ticks, 200);
}

TEST(AppRunner, QuitEndsTheScriptThere) {
    TempDir dir;
    int ticks = 0;
    AppRunner runner(headless(dir, "wait 0.1\nquit\nwait 100\n"),
                     [&] { return std::make_unique<ButtonContent>(&ticks); });
    EXPECT_EQ(runner.run(), 0);
    // 0.1 s at the default 30 ticks a second is 3 ticks; the wait after quit would have added
    // 3000.
    EXPECT_EQ(ticks, 3);
}

TEST(AppRunner, FailedStartUpShowsTheMessageAndExitsTwo) {
    for (bool later : {false, true}) {
        TempDir dir;
        // Both failures come before the two seconds are up, so the shot after the wait must not be
        // taken.
        AppRunner runner(headless(dir, "wait 2\nshot never\n"),
                         [later] { return std::make_unique<FailingContent>(later); });
        EXPECT_EQ(runner.run(), 2) << later;
        EXPECT_FALSE(fs::exists(dir / "shots/never.png")) << later;
        // The end picture is the message screen.
        EXPECT_EQ(shot_pixel(dir, "end.png", 5, 5), 0xFF000000u | MessageScreen::BACKGROUND) << later;
        std::string trace = llyfr::test::read_file(dir / "trace.jsonl");
        EXPECT_NE(trace.find(later ? "Broken settings" : "No book found at /nowhere"), std::string::npos)
            << trace;
        if (later) {
            // 0.5 s at 30 ticks a second puts the late failure at tick 15.
            EXPECT_NE(trace.find(R"({"tick":15,)"), std::string::npos) << trace;
        }
    }
}

// Ctrl-C or a session's SIGTERM ends the run as a closed window does: the content shuts down
// and the trace is closed whole. Only a headless script cut short is not a success.
TEST(AppRunner, StopSignalsEndTheRunCleanly) {
    struct Signaller final : AppContent {
        int sig;
        int* ticks;
        bool* shut;
        Connection tick;
        void start(AppHost& host) override {
            tick = host.platform().scheduler().on_tick([this] {
                // Equality rather than a threshold raises the signal once, which matters in the
                // ignored case, where ticks go on to 30. std::raise does not return until a
                // handler has run, so the signal falls within the fifth tick.
                if (++*ticks == 5) std::raise(sig);
            });
        }
        void shutdown() override {
            tick.disconnect();
            *shut = true;
        }
    };
    struct Case {
        int sig;
        const char* script;  // null: none
        // A script cut short gives 128 plus the signal number, as shells report it: 128 + 2 = 130
        // for SIGINT and 128 + 15 = 143 for SIGTERM.
        int status;
        // Ignored when the run starts (a background job of a script): it stays ignored.
        bool ignored = false;
    };
    const Case cases[] = {
        {SIGINT, "wait 10\n", 130},
        {SIGTERM, "wait 10\n", 143},
        {SIGTERM, nullptr, 0},
        {SIGINT, "wait 1\n", 0, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sig) + (c.script ? " with a script" : "") +
                     (c.ignored ? " ignored" : ""));
        // As from a terminal, whatever the test runner inherited.
        const auto before = c.ignored ? SIG_IGN : SIG_DFL;
        // Set before run(), because the case turns on what the runner finds in place. Under
        // SIG_DFL the raise would kill the test process if the run had no handler of its own.
        std::signal(c.sig, before);
        TempDir dir;
        int ticks = 0;
        bool shut = false;
        AppRunner runner(headless(dir, c.script ? c.script : ""), [&] {
            auto content = std::make_unique<Signaller>();
            content->sig = c.sig;
            content->ticks = &ticks;
            content->shut = &shut;
            return content;
        });
        EXPECT_EQ(runner.run(), c.status);
        EXPECT_EQ(ticks, c.ignored ? 30 : 5) << "no tick after the signal's";
        EXPECT_TRUE(shut);
        EXPECT_TRUE(fs::exists(dir / "shots/end.png"));
        std::string trace = llyfr::test::read_file(dir / "trace.jsonl");
        EXPECT_EQ(trace.find(c.sig == SIGINT ? "SIGINT: the run ends" : "SIGTERM: the run ends") !=
                      std::string::npos,
                  !c.ignored)
            << trace;
        // The handlers are the run's only.
        struct sigaction now {};
        // With a null new action this only reads the current handler, which has to be the one set
        // before the run.
        sigaction(c.sig, nullptr, &now);
        EXPECT_EQ(now.sa_handler, before);
        // Also undoes SIG_IGN, so an ignored signal does not carry over to later tests.
        std::signal(c.sig, SIG_DFL);
    }
}

TEST(AppRunner, BadScriptOrFoldersStopBeforeTheRun) {
    TempDir dir;
    // Shared by the runs below and never reset, so the one check at the end covers them together.
    bool started = false;
    struct Probe final : AppContent {
        bool* flag;
        explicit Probe(bool* f) : flag(f) {}
        void start(AppHost&) override { *flag = true; }
    };
    auto factory = [&] { return std::make_unique<Probe>(&started); };

    // The misspelt command is meant: the script has to be refused before the content starts, good
    // first line or not.
    EXPECT_EQ(AppRunner(headless(dir, "wait 1\nwiat 2\n"), factory).run(), 2);
    RunOptions no_shots = headless(dir, "shot x\n");
    no_shots.shots_dir.clear();
    EXPECT_EQ(AppRunner(no_shots, factory).run(), 2);
    RunOptions bad_trace = headless(dir);
    // The parent folders do not exist, and the run is expected to refuse rather than create them.
    bad_trace.trace_file = dir / "missing/folder/trace.jsonl";
    EXPECT_EQ(AppRunner(bad_trace, factory).run(), 2);
    write(dir / "file", "x");
    RunOptions bad_shots = headless(dir);
    bad_shots.shots_dir = dir / "file";
    EXPECT_EQ(AppRunner(bad_shots, factory).run(), 2);
    EXPECT_FALSE(started);
}

TEST(AppRunner, SettingsAndPicturesDefaultToTheUsersFoldersPerBook) {
    TempDir dir;
    // Both variables point into the temporary folder before a runner reads them, so the defaults
    // are worked out from here and not from the real user's home.
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    setenv("HOME", (dir / "home").c_str(), 1);
    struct Case {
        const char* book;
        // The folder name made from the book's path: a trailing slash and the .zip ending are
        // dropped, and a space becomes an underscore.
        const char* id;
    } cases[] = {
        {"/books/sample", "sample"}, {"/books/sample/", "sample"}, {"/x/Llyfr Dorrik.zip", "Llyfr_Dorrik"}};
    for (auto& k : cases) {
        RunOptions o = headless(dir, "quit\n");
        o.book_dir = k.book;
        std::string data, pictures;
        struct Probe final : AppContent {
            std::string *d, *p;
            void start(AppHost& host) override {
                *d = host.platform().config().data_dir;
                *p = host.platform().config().pictures_dir;
            }
        };
        AppRunner runner(o, [&] {
            auto c = std::make_unique<Probe>();
            c->d = &data;
            c->p = &pictures;
            return c;
        });
        EXPECT_EQ(runner.run(), 0);
        EXPECT_EQ(data, dir / "data" + "/llyfr/" + k.id) << k.book;
        // Pictures share one folder for the three books, without an id.
        EXPECT_EQ(pictures, dir / "home" + "/Pictures/llyfr");
    }
    RunOptions given = headless(dir, "quit\n");
    // A folder given outright is used as it stands, with no llyfr or book part added.
    given.data_dir = dir / "mine";
    std::string data;
    struct Probe final : AppContent {
        std::string* d;
        void start(AppHost& host) override { *d = host.platform().config().data_dir; }
    };
    AppRunner runner(given, [&] {
        auto c = std::make_unique<Probe>();
        c->d = &data;
        return c;
    });
    runner.run();
    EXPECT_EQ(data, dir / "mine");
}
