// Whole runs of bin/llyfr: the command line, the message screen, scripts, and a real window.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "e2e/BookRun.hpp"
#include "platform/render/Png.hpp"
#include "support/TempFolder.hpp"
#include "support/ZipWriter.hpp"

using namespace llyfr;
using namespace llyfr::test;
namespace fs = std::filesystem;

namespace {

const std::string LLYFR = llyfr_program();
constexpr uint32_t MESSAGE_BACKGROUND = 0xF7F4EE;  // the message screen's colour

using TempDir = llyfr::test::TempFolder;

bool near(uint32_t pixel, uint32_t rgb, int tol = 4) {
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int((pixel >> s) & 0xFF) - int((rgb >> s) & 0xFF)) > tol) return false;
    return true;
}

// Pixels of text colour (dark, not black) in a band of rows.
int dark_pixels(const Image& img, int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x) {
            uint32_t p = img.pixel(x, y);
            int r = (p >> 16) & 0xFF, b = p & 0xFF;
            if (r < 120 && b > 30) ++n;
        }
    return n;
}

}  // namespace

TEST(LlyfrRun, WithoutABookItShowsTheMessageAndExitsTwo) {
    TempDir dir;
    std::string book = dir / "nobook";
    auto r = run_program(LLYFR,
                         {"--headless", "--book", book, "--shots", dir / "shots", "--trace", dir / "t.jsonl"},
                         headless_env(dir));
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_NE(r.err.find("No book found at " + book), std::string::npos) << r.err;

    auto shot = read_png(dir / "shots/end.png");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 1024);
    EXPECT_EQ(shot->height(), 768);
    EXPECT_TRUE(near(shot->pixel(5, 5), MESSAGE_BACKGROUND, 0));
    EXPECT_GT(dark_pixels(*shot, 0, 1024, 334, 434), 500);  // the message, in the middle
    EXPECT_EQ(dark_pixels(*shot, 0, 1024, 0, 300), 0);
    EXPECT_NE(llyfr::test::read_file(dir / "t.jsonl").find("No book found at"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "state/llyfr/llyfr.log"));
}

// A book that cannot be read says why, not only that it has no settings file.
TEST(LlyfrRun, ABookThatCannotBeReadSaysWhatIsWrong) {
    TempDir dir;
    auto zip = write_zip({{"xml/settings.xml", "<settings/>"}});
    fs::create_directories(dir / "outside");
    std::ofstream(dir / "outside/settings.xml") << "<settings/>";
    struct Case {
        const char* what;
        std::function<std::string()> make;  // the book's path
        const char* reason;
    };
    auto folder = [&](const std::string& name) {
        fs::create_directories(dir / (name + "/xml"));
        return dir / name;
    };
    const Case cases[] = {
        {"a garbage zip",
         [&] {
             dir.write("garbage.zip", "this is not a zip at all, only words");
             return dir / "garbage.zip";
         },
         "garbage.zip is not a readable zip archive"},
        {"a truncated zip",
         [&] {
             dir.write("cut.zip", std::vector<uint8_t>(zip.begin(), zip.begin() + 40));
             return dir / "cut.zip";
         },
         "cut.zip is not a readable zip archive"},
        {"an empty file",
         [&] {
             dir.write("empty.zip", "");
             return dir / "empty.zip";
         },
         "empty.zip is an empty file"},
        {"a zip with nothing in it",
         [&] {
             dir.write("none.zip", write_zip({}));
             return dir / "none.zip";
         },
         "none.zip is a zip archive with no files in it"},
        {"settings that are a folder",
         [&] {
             auto b = folder("dirbook");
             fs::create_directories(b + "/xml/settings.xml");
             return b;
         },
         "xml/settings.xml is a folder, not a file"},
        {"settings that are a pipe",
         [&] {
             auto b = folder("pipebook");
             ::mkfifo((b + "/xml/settings.xml").c_str(), 0600);
             return b;
         },
         "xml/settings.xml is not a regular file"},
        {"settings that are a link out of the book",
         [&] {
             auto b = folder("linkbook");
             fs::create_symlink(dir / "outside/settings.xml", b + "/xml/settings.xml");
             return b;
         },
         "\"xml/settings.xml\" leads outside"},
        {"no settings", [&] { return folder("plainbook"); }, "xml/settings.xml does not exist"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string book = c.make();
        auto r = run_program(LLYFR, {"--headless", "--book", book, "--data-dir", dir / "data"},
                             headless_env(dir), std::chrono::seconds(20));
        EXPECT_EQ(r.exit_code, 2) << r.err;
        EXPECT_NE(r.err.find("No book found at " + book + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}

TEST(LlyfrRun, DefaultBookIsTheBuiltSampleBook) {
    std::string sample = std::string(LLYFR_BUILD_DIR) + "/books/sample";
    if (fs::exists(sample + "/xml/settings.xml"))
        GTEST_SKIP() << "the sample book is built; this checks its absence";
    TempDir dir;
    auto r = run_program(LLYFR, {"--headless"}, headless_env(dir));
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("No book found at " + fs::path(sample).lexically_normal().string()),
              std::string::npos)
        << r.err;
}

TEST(LlyfrRun, TwoHeadlessRunsGiveTheSameBytes) {
    TempDir one, two, shared;
    fs::create_directories(shared / "nobook");
    std::ofstream(shared / "script.txt") << "wait 1\ntap 512 384\nshot screen\n";
    for (auto* d : {&one, &two}) {
        auto r = run_program(LLYFR,
                             {"--headless", "--book", shared / "nobook", "--script", shared / "script.txt",
                              "--shots", *d / "shots", "--trace", *d / "t.jsonl", "--seed", "7"},
                             headless_env(*d));
        EXPECT_EQ(r.exit_code, 2) << r.err;
    }
    for (auto name : {"shots/end.png", "t.jsonl"}) {
        std::string a = llyfr::test::read_file(one / name);
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_EQ(a, llyfr::test::read_file(two / name)) << name;
    }
}

TEST(LlyfrRun, CommandLineAndScriptMistakesExitTwoBeforeTheRun) {
    TempDir dir;
    std::ofstream(dir / "bad.txt") << "# fine\nwait 1\ntapp 10 10\n";
    auto bad_script = run_program(
        LLYFR, {"--headless", "--script", dir / "bad.txt", "--shots", dir / "shots"}, headless_env(dir));
    EXPECT_EQ(bad_script.exit_code, 2);
    EXPECT_EQ(bad_script.err, dir / "bad.txt" + ":3: unknown command \"tapp\"\n");
    EXPECT_FALSE(fs::exists(dir / "shots/end.png"));

    // A named pipe would hold the start for ever; a folder would run nothing and pass.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    for (const std::string& script : {dir / "pipe", dir / "folder"}) {
        auto r = run_program(LLYFR, {"--headless", "--script", script}, headless_env(dir),
                             std::chrono::seconds(20));
        EXPECT_FALSE(r.timed_out) << script;
        EXPECT_EQ(r.exit_code, 2) << script;
        EXPECT_EQ(r.err, script + ":0: cannot open the script: not a regular file\n");
    }

    auto unknown = run_program(LLYFR, {"--headless", "--frobnicate"}, headless_env(dir));
    EXPECT_EQ(unknown.exit_code, 2);
    EXPECT_NE(unknown.err.find("unknown option --frobnicate"), std::string::npos);
    EXPECT_NE(unknown.err.find("usage: llyfr [--book DIR]"), std::string::npos);

    auto help = run_program(LLYFR, {"--help"}, headless_env(dir));
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("--script FILE"), std::string::npos);
}

// A real window on a virtual X display: the message screen shows letterboxed inside it.
TEST(LlyfrWindow, OpensUnderXvfbAndShowsTheMessageLetterboxed) {
    std::string xvfb = find_on_path("Xvfb"), import = find_on_path("import");
    if (xvfb.empty())
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it); no window test here";
    if (import.empty()) GTEST_SKIP() << "ImageMagick's import is not installed (scripts/setup installs it)";
    TempDir dir;

    // Xvfb picks a free display and writes its number to the pipe.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    Child server(xvfb, {"-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x720x24", "-nolisten",
                        "tcp", "-wr", "-noreset"});
    close(fds[1]);
    ASSERT_TRUE(server.running());
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    char c;
    while (poll(&pfd, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb gave no display number";
    std::string display = ":" + number;

    auto env = headless_env(dir);
    env["DISPLAY"] = display;
#ifdef LLYFR_SANITIZED
    // SDL loads the X11 libraries itself and unloads them at exit, so the sanitizer cannot name
    // what they keep; their leaks are not ours to fix.
    env["ASAN_OPTIONS"] = "detect_leaks=0";
#endif
    Child app(LLYFR, {"--book", dir / "nobook"}, env);
    ASSERT_TRUE(app.running());

    // Wait for the first frame, then take the whole screen.
    std::optional<Image> screen;
    for (int i = 0; i < 60; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        auto grab = run_program(import, {"-display", display, "-window", "root", "png:" + dir / "root.png"},
                                env, std::chrono::seconds(20));
        if (grab.exit_code != 0) continue;
        if (auto grabbed = read_png(dir / "root.png")) screen = std::move(*grabbed);
        if (screen && near(screen->pixel(640, 200), MESSAGE_BACKGROUND)) break;
        screen.reset();
    }
    ASSERT_TRUE(screen) << "no message screen appeared on " << display;

    // The design space: the run of the message colour along a row above the text, then down a
    // column at its left edge, where no text is.
    int mid_y = 200;
    int left = 640, right = 640;
    auto bg = [&](int x, int y) { return near(screen->pixel(x, y), MESSAGE_BACKGROUND); };
    while (left > 0 && bg(left - 1, mid_y)) --left;
    while (right < screen->width() - 1 && bg(right + 1, mid_y)) ++right;
    int col = left + 3, top = mid_y, bottom = mid_y;
    while (top > 0 && bg(col, top - 1)) --top;
    while (bottom < screen->height() - 1 && bg(col, bottom + 1)) ++bottom;
    int w = right - left + 1, h = bottom - top + 1;
    EXPECT_NEAR(double(w) / h, 4.0 / 3.0, 0.01) << w << " x " << h;
    EXPECT_LT(w, 1280);
    // Black bars at both sides inside the window, the white root beyond it.
    for (int x : {left - 5, right + 5}) EXPECT_TRUE(near(screen->pixel(x, mid_y), 0x000000)) << x;
    EXPECT_TRUE(near(screen->pixel(2, mid_y), 0xFFFFFF));
    EXPECT_GT(dark_pixels(*screen, left, right, top + h / 2 - h / 10, top + h / 2 + h / 10), 300);

    // Closing ends the run cleanly: status 2 after a failed start, not a signal.
    int status = app.stop();
    EXPECT_TRUE(WIFEXITED(status)) << "llyfr did not exit by itself";
    if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 2);
    }
}

namespace {

const std::string NAV_BOOK = std::string(LLYFR_TEST_DATA) + "/books/nav";

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Waits until the run has shown its first page (the trace says so).
bool wait_for_page(const std::string& trace, std::chrono::seconds limit = std::chrono::seconds(30)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (llyfr::test::read_file(trace).find("\"page_shown\"") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A run that was closed, not killed: every trace line whole and the signal named, and no
// store left open (SQLite removes its write-ahead log when the last connection closes).
void expect_closed_cleanly(const TempDir& dir, const std::string& signal_name) {
    auto lines = lines_of(llyfr::test::read_file(dir / "t.jsonl"));
    ASSERT_FALSE(lines.empty());
    bool named = false;
    for (auto& l : lines) {
        EXPECT_EQ(l.front(), '{') << l;
        EXPECT_EQ(l.back(), '}') << l;
        named = named || l.find(signal_name + ": the run ends") != std::string::npos;
    }
    EXPECT_TRUE(named) << signal_name;
    for (auto& e : fs::directory_iterator(dir / "data"))
        EXPECT_FALSE(e.path().string().ends_with("-wal")) << e.path() << " is still open";
}

std::map<std::string, std::optional<std::string>> window_env(const TempDir& dir, const std::string& display) {
    auto env = headless_env(dir);
    env["DISPLAY"] = display;
#ifdef LLYFR_SANITIZED
    env["ASAN_OPTIONS"] = "detect_leaks=0";  // SDL's X11 libraries, as above
#endif
    return env;
}

}  // namespace

// Headless, SIGINT and SIGTERM close the run as a closed window does; a script they cut short
// ends with 128 + the signal, never as a success.
TEST(LlyfrRun, SignalsCloseAHeadlessRunAndCountAsCutShort) {
    struct Case {
        int sig;
        const char* name;
        int status;
    };
    for (const Case& c : {Case{SIGINT, "SIGINT", 130}, Case{SIGTERM, "SIGTERM", 143}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // An idle headless page runs millions of ticks a second: years of virtual time, so
        // that the signal surely comes first.
        std::ofstream script(dir / "s.txt");
        for (int i = 0; i < 20000; ++i) script << "wait 3600\n";
        script.close();
        Child app(LLYFR,
                  {"--headless", "--book", NAV_BOOK, "--data-dir", dir / "data", "--trace", dir / "t.jsonl",
                   "--script", dir / "s.txt"},
                  headless_env(dir));
        ASSERT_TRUE(wait_for_page(dir / "t.jsonl"));
        int status = app.stop(std::chrono::seconds(20), c.sig);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        expect_closed_cleanly(dir, c.name);
    }
}

// With no sound card, the sound libraries' own complaints stay out of a normal run; one line
// says where sound goes, and --verbose still has the libraries' words in the log.
TEST(LlyfrWindow, TheSoundLibrariesAreQuietAndOneLineNamesTheOutput) {
    VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
    TempDir dir;
    std::ofstream(dir / "s.txt") << "wait 0.3\nquit\n";
    auto run = [&](bool verbose) {
        std::vector<std::string> args = {"--book",     NAV_BOOK,   "--data-dir",
                                         dir / "data", "--script", dir / "s.txt"};
        if (verbose) args.push_back("--verbose");
        return run_program(LLYFR, args, window_env(dir, display.name()));
    };
    auto plain = run(false);
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    EXPECT_EQ(plain.err.find("ALSA lib"), std::string::npos) << plain.err;
    EXPECT_EQ(plain.err.find("AL lib"), std::string::npos) << plain.err;
    std::vector<std::string> audio;
    for (auto& l : lines_of(plain.err))
        if (l.rfind("Audio:", 0) == 0) audio.push_back(l);
    ASSERT_EQ(audio.size(), 1u) << plain.err;
    const bool silent = audio[0].find("the book runs without sound") != std::string::npos;
    EXPECT_TRUE(silent || audio[0].find("sound plays through") != std::string::npos) << audio[0];

    fs::remove(dir / "state/llyfr/llyfr.log");
    auto verbose = run(true);
    ASSERT_EQ(verbose.exit_code, 0) << verbose.err;
    EXPECT_EQ(verbose.err.find("ALSA lib"), std::string::npos) << "routed, not printed by the library";
    if (silent) {
        std::string log = llyfr::test::read_file(dir / "state/llyfr/llyfr.log");
        EXPECT_TRUE(log.find("ALSA: ") != std::string::npos || log.find("AL lib") != std::string::npos)
            << log;
    }
}

// With a window, a signal is a closed window: the run ends cleanly with 0.
TEST(LlyfrWindow, ASignalClosesTheWindowRunCleanly) {
    VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
    TempDir dir;
    Child app(LLYFR, {"--book", NAV_BOOK, "--data-dir", dir / "data", "--trace", dir / "t.jsonl"},
              window_env(dir, display.name()));
    ASSERT_TRUE(wait_for_page(dir / "t.jsonl"));
    int status = app.stop(std::chrono::seconds(20), SIGINT);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    expect_closed_cleanly(dir, "SIGINT");
}
