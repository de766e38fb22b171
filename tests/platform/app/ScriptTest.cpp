/*
 * Follows scripts from text to stage events. Script turns text or a file into commands with line
 * numbers, or into an error that names the line, and ScriptPlayer spends those commands tick by
 * tick. The player has to be asked before each Platform step, because it supplies the input that
 * the step then delivers.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "platform/Platform.hpp"
#include "platform/app/Script.hpp"
#include "platform/app/ScriptPlayer.hpp"
#include "platform/input/PointerEvent.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;

namespace {

// On failure the test is marked failed and an empty script comes back, so the caller can go on to
// its own checks.
Script parse_ok(std::string_view text) {
    auto s = Script::parse(text);
    EXPECT_TRUE(s) << s.error().line << ": " << s.error().message;
    return s.value_or(Script{});
}

}  // namespace

TEST(Script, ReadsEveryCommand) {
    // The text mixes in what editors leave behind: a byte order mark, a carriage return, indents,
    // a blank line and a last line without a newline.
    auto s = parse_ok(
        "\xEF\xBB\xBF# a comment\r\n"
        "wait 1.5\n"
        "  tap 10 20   # trailing comment\n"
        "press 1 2\nmove 3 4\nrelease 5 6\n"
        "drag 0 0 100 50 0.5\n"
        "key Escape\nkey A\n"
        "type Bore da # not a comment\n"
        "\n"
        "shot first\nshot second.png\n"
        "quit");
    const auto& c = s.commands();
    ASSERT_EQ(c.size(), 12u);
    EXPECT_EQ(c[0].kind, ScriptCommand::Wait);
    EXPECT_EQ(c[0].seconds, 1.5);
    EXPECT_EQ(c[0].line, 2);
    EXPECT_EQ(c[1].kind, ScriptCommand::Tap);
    EXPECT_EQ(c[1].from, (Point{10, 20}));
    EXPECT_EQ(c[1].source, "tap 10 20");
    EXPECT_EQ(c[4].from, (Point{5, 6}));
    EXPECT_EQ(c[5].to, (Point{100, 50}));
    EXPECT_EQ(c[5].seconds, 0.5);
    EXPECT_EQ(c[6].text, "Escape");
    // A single letter key is stored in lower case.
    EXPECT_EQ(c[7].text, "a");
    // The text of type runs to the end of the line, so # does not start a comment here.
    EXPECT_EQ(c[8].text, "Bore da # not a comment");
    EXPECT_EQ(c[9].text, "first.png");
    EXPECT_EQ(c[9].line, 12);
    EXPECT_EQ(c[10].text, "second.png");
    EXPECT_EQ(c[11].kind, ScriptCommand::Quit);
    EXPECT_EQ(s.first_shot_line(), 12);
}

TEST(Script, ABadLineIsReportedWithItsNumber) {
    struct Case {
        const char* text;
        int line;
        const char* says;
    };
    // nan is refused although common number parsers accept it, and a wait is held to 3600 seconds.
    // The drag case expects the command's whole form in the message.
    const Case cases[] = {
        {"wait 1\ntapp 1 2", 2, "unknown command \"tapp\""},
        {"tap 1", 1, "too few arguments"},
        {"tap 1 2 3", 1, "too many arguments"},
        {"move 1 two", 1, "\"two\" is not a number"},
        {"move nan 2", 1, "not a number"},
        {"wait -1", 1, "seconds must be between 0 and 3600"},
        {"wait 99999", 1, "seconds must be between"},
        {"drag 0 0 1 1", 1, "drag X1 Y1 X2 Y2 SECONDS"},
        {"key Shift", 1, "unknown key \"Shift\""},
        {"type   ", 1, "type needs the text"},
        {"shot ../escape", 1, "shot name"},
        {"shot .hidden", 1, "shot name"},
        {"quit now", 1, "too many"},
    };
    for (const auto& c : cases) {
        auto s = Script::parse(c.text);
        EXPECT_FALSE(s) << c.text;
        const Script::Error& err = s.error();
        EXPECT_EQ(err.line, c.line) << c.text;
        EXPECT_NE(err.message.find(c.says), std::string::npos) << c.text << " -> " << err.message;
    }
}

// Only a regular file is read: a named pipe would block the start for ever, and a folder would
// read as an empty script.
TEST(Script, LoadRefusesWhatIsNotARegularFile) {
    llyfr::test::TempFolder dir;
    std::string script = dir.write("s.txt", "wait 1\n");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder");
    // A link is judged by what it points to, so this one loads.
    std::filesystem::create_symlink(script, dir / "link");
    struct Case {
        std::string path;
        const char* says;  // null: it loads
    };
    const Case cases[] = {
        {dir / "no_such.txt", "cannot open the script: No such file"},
        {dir / "pipe", "cannot open the script: not a regular file"},
        {dir / "folder", "cannot open the script: not a regular file"},
        {dir / "link", nullptr},
    };
    for (const auto& c : cases) {
        auto s = Script::load(c.path);
        const Script::Error& err = s.error();
        if (!c.says) {
            ASSERT_TRUE(s) << c.path << ": " << err.message;
            EXPECT_EQ(s->commands().size(), 1u);
            continue;
        }
        EXPECT_FALSE(s) << c.path;
        EXPECT_EQ(err.line, 0) << c.path;
        EXPECT_EQ(err.message.rfind(c.says, 0), 0u) << c.path << " -> " << err.message;
    }
}

// What each command does to the stage, tick by tick.
TEST(ScriptPlayer, CommandsTakeFixedTicks) {
    Platform p;  // 30 ticks a second
    std::vector<std::string> seen;
    for (const char* type : {pointer::DOWN, pointer::MOVE, pointer::UP, key::DOWN, key::TEXT})
        p.stage().add_event_listener(type, [&, type](Event& e) {
            std::ostringstream s;
            s << p.scheduler().tick_count() << ' ' << type;
            if (auto* pe = e.as<PointerEvent>()) s << ' ' << int(pe->stage_x());
            if (auto* ke = e.as<KeyEvent>()) s << ' ' << ke->name() << ke->text();
            seen.push_back(s.str());
        });
    auto script = parse_ok("tap 10 0\nwait 0.1\ndrag 0 0 30 0 0.1\nshot a\nkey Left\ntype hi\nquit\nwait 5");
    std::vector<uint64_t> shots;
    std::vector<int> started;
    // The 30 must match the platform's rate, as the player turns seconds into ticks with it: 0.1 s
    // is 3 ticks.
    ScriptPlayer player(script, 30,
                        {[&](const ScriptCommand& c) { started.push_back(c.line); },
                         [&](const ScriptCommand&) { shots.push_back(p.scheduler().tick_count()); }});
    int ticks = 0;
    // The order matters: before_tick() hands over the input, then step() delivers it, so the tap's
    // press is seen in tick 1.
    while (player.before_tick(p.input()) == ScriptPlayer::Step::Tick) {
        p.step();
        ++ticks;
    }
    // tap 2 + wait 3 + drag (3 moves + press tick) 4 + key 1 + type 1
    EXPECT_EQ(ticks, 11);
    // The tap takes ticks 1 and 2, the wait 3 to 5, the drag 6 to 9. A press is preceded by a move
    // to its place in the same tick, and the drag covers 30 / 3 = 10 pixels a tick, releasing in
    // the tick of its last move.
    std::vector<std::string> want = {
        "1 pointer_move 10", "1 pointer_down 10", "2 pointer_up 10",   "6 pointer_move 0",
        "6 pointer_down 0",  "7 pointer_move 10", "8 pointer_move 20", "9 pointer_move 30",
        "9 pointer_up 30",   "10 key_down Left",  "11 text_input hi",
    };
    EXPECT_EQ(seen, want);
    EXPECT_EQ(shots, std::vector<uint64_t>{9});                   // after the drag's last tick
    EXPECT_EQ(started, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));  // nothing after quit
}
