// The page tester run headless on the sample book, one page of each type in Welsh and in English:
// both files chosen with the window's buttons (answered by --bundle and --description), start,
// the page's own taps. Where the tester's mode changes nothing on the screen, its picture of the
// page is the player's (`llyfr --start`) at the same moment of the page, outside the reload
// button and the player's toolbar handle.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "book/settings/GlobalVars.hpp"
#include "e2e/BookRun.hpp"
#include "platform/core/Geometry.hpp"
#include "platform/render/Png.hpp"
#include "platform/store/KeyValueStore.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
using namespace llyfr::test;
using json = nlohmann::json;

namespace {

const std::string TESTER = tester_program();
const std::string BOOK = std::string(LLYFR_BUILD_DIR) + "/books/sample";

// The tester's window: the two browse buttons and start; the reload button above the page.
constexpr const char* CHOOSE_AND_START = "wait 0.2\ntap 260 250\ntap 260 380\ntap 512 540\n";
const Rect RELOAD_BUTTON{450, 0, 124, 44};
// The player's closed toolbar: its handle at the top edge.
const Rect TOOLBAR_HANDLE{440, 0, 144, 48};

struct PageRun : BookRun {
    void tester(const std::string& folder, const std::string& bundle, const std::string& description,
                const std::string& script, const std::vector<std::string>& more = {}) {
        std::vector<std::string> args = {"--dir",      BOOK + "/" + folder, "--bundle",
                                         bundle,       "--description",     description,
                                         "--data-dir", dir / "tester-data"};
        args.insert(args.end(), more.begin(), more.end());
        launch(TESTER, std::move(args), script);
    }
    void player(const std::string& page, const std::string& language, const std::string& script) {
        store()->set("language", language);
        go(page, script);
    }
    long tick_of(const std::string& kind, const std::string& key = {}, const std::string& value = {}) const {
        for (auto& e : trace)
            if (e["event"] == kind && (key.empty() || e[key] == value)) return e["tick"].get<long>();
        return -1;
    }
};

bool masked(const std::vector<Rect>& masks, int x, int y) {
    for (auto& r : masks)
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
    return false;
}

// Pixels that differ by more than a rounding step, outside the masks; and where they lie.
std::string differences(const Image& a, const Image& b, const std::vector<Rect>& masks) {
    if (a.width() != b.width() || a.height() != b.height()) return "sizes differ";
    size_t n = 0;
    int x0 = a.width(), y0 = a.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (masked(masks, x, y)) continue;
            uint32_t p = a.pixel(x, y), q = b.pixel(x, y);
            bool same = true;
            for (int s = 0; s < 32; s += 8)
                same = same && std::abs(int((p >> s) & 0xFF) - int((q >> s) & 0xFF)) <= 2;
            if (same) continue;
            ++n;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    if (!n) return "";
    std::ostringstream s;
    s << n << " pixels in x " << x0 << ".." << x1 << ", y " << y0 << ".." << y1;
    return s.str();
}

struct Row {
    const char* type;
    const char* folder;
    const char* stem;
    // The page's own gestures, and what they must leave in the trace: "kind", "kind:key=value"
    // or "kind:key~part of the value", "!" before one that must not be there; "{lang}" stands
    // for the description's language.
    const char* taps;
    std::vector<std::string> shows;
    // Where the tester's page looks otherwise than the player's, on purpose.
    std::vector<Rect> own_look;
};

// The turn arrows: alone in the tester a page shows its back arrow only once it has a block to
// go back to, and its forward arrow only while a step is left. Both arrows are one drawing, which
// the renderer keeps after its first use, so the one still shown is drawn a little otherwise too.
const std::vector<Rect> ARROWS = {{0, 340, 120, 90}, {920, 340, 104, 90}};

const Row ROWS[] = {
    {"BasicPage",
     "swf/story",
     "story_1",
     "key Right\nwait 1.5\n",
     {"text_step:step=swipe1", "sound_play:file=audio/{lang}/story_1_2.mp3"},
     ARROWS},
    {"DorrikTitle",
     "swf/story",
     "title",
     "tap 774 660\nwait 0.5\n",
     {"store_write:key=text_hightlight", "log:text~\"swf/story/story_1\" (slide_right) is not opened"},
     {}},
    {"DorrikEnd",
     "swf/story",
     "end",
     "tap 834 580\nwait 0.5\n",
     {"log:text~\"swf/story/story_1\" (instant) is not opened"},
     ARROWS},
    {"DorrikBones", "swf/story", "bones", "wait 5\n", {"bones_room:found=false"}, ARROWS},
    {"DorrikClock",
     "swf/story",
     "clock_game",
     "drag 130 704 512 172 0.6\nwait 0.5\n",
     {"store_write:key=mound_array"},
     {}},
    {"BallBounce", "swf/story", "story_6", "wait 1\n", {"ball_contact"}, ARROWS},
    {"PlateVeg",
     "swf/story",
     "story_8",
     "press 395 420\nmove 395 440\nmove 395 458\nrelease 395 458\nwait 1\n",
     {"plate_serve:served=true"},
     ARROWS},
    {"SpotTheDifPage",
     "swf/games",
     "game_1",
     "tap 434 185\nwait 0.5\n",
     {"difference_found:difference=1", "sound_play:file~find_5_dif_sfx_{lang}", "!sound_play:file~spot_"},
     {}},
    {"ShapePage",
     "swf/games",
     "puzzle_1",
     // The reset button in the top right corner, which the tester's own button leaves free.
     "tap 964 50\nwait 0.5\n",
     {"piece_scattered", "!sound_play:channel=talking", "game_reset:type=ShapePage"},
     {}},
    {"JigsawPage",
     "swf/games",
     "jigsaw_1",
     "wait 0.5\n",
     {"piece_scattered", "!sound_play:channel=talking"},
     {}},
    {"DrawPage",
     "swf/create",
     "create_1",
     "tap 300 700\ndrag 200 300 450 320 0.5\nwait 0.5\n",
     {"tool_chosen", "sound_play:file~do_you_want_to_paint_sfx_{lang}", "!sound_play:file~colour_in_"},
     {}},
};

std::string with_language(std::string wanted, const std::string& lang) {
    if (auto at = wanted.find("{lang}"); at != std::string::npos) wanted.replace(at, 6, lang);
    return wanted;
}

bool has_event(const PageRun& run, const std::string& wanted) {
    if (wanted.starts_with("!")) return !has_event(run, wanted.substr(1));
    auto colon = wanted.find(':');
    std::string kind = wanted.substr(0, colon);
    if (colon == std::string::npos) return !run.events(kind).empty();
    auto op = wanted.find_first_of("=~", colon);
    std::string key = wanted.substr(colon + 1, op - colon - 1), value = wanted.substr(op + 1);
    for (auto& e : run.events(kind)) {
        if (!e.contains(key)) continue;
        std::string v = e[key].is_string() ? e[key].get<std::string>() : e[key].dump();
        if (wanted[op] == '=' ? v == value : v.find(value) != std::string::npos) return true;
    }
    return false;
}

class TesterRun : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(BOOK + "/swf/create/create_1.llb"))
            GTEST_SKIP() << "the sample book is not built";
    }
};

}  // namespace

TEST_P(TesterRun, EveryPageTypeRunsAloneAsInTheBook) {
    const std::string lang = GetParam();
    for (const Row& row : ROWS) {
        SCOPED_TRACE(std::string(row.type) + " " + lang);
        PageRun run;
        const std::string description = std::string(row.stem) + "_" + lang + ".xml";
        std::ostringstream script;
        script << CHOOSE_AND_START << "wait 2\nshot page\n" << row.taps << "shot after\nquit\n";
        run.tester(row.folder, std::string(row.stem) + ".llb", description, script.str());

        auto choices = run.events("tester_choice");
        ASSERT_EQ(choices.size(), 2u);
        EXPECT_EQ(choices[0]["what"], "bundle");
        EXPECT_EQ(choices[0]["name"], std::string(row.stem) + ".llb");
        EXPECT_EQ(choices[1]["what"], "description");
        EXPECT_EQ(choices[1]["name"], description);
        auto shown = run.events("page_shown");
        ASSERT_EQ(shown.size(), 1u) << run.result.err;
        EXPECT_EQ(shown[0]["path"], std::string(row.folder) + "/" + row.stem);
        EXPECT_EQ(shown[0]["type"], row.type);
        EXPECT_EQ(shown[0]["language"], lang);
        EXPECT_TRUE(run.events("page_view").empty()) << "the tester sends no page views";
        EXPECT_EQ(run.events("store_clear").size(), 1u);
        for (auto& wanted : row.shows) EXPECT_TRUE(has_event(run, with_language(wanted, lang))) << wanted;
        EXPECT_TRUE(run.events("tester_reload").empty());

        // The same moment of the page in the player, in the same language.
        const long tester_shot = run.tick_of("shot", "file", "page.png");
        const long tester_shown = shown[0]["tick"].get<long>();
        Image tester_page = run.shot("page");
        const int after = static_cast<int>(tester_shot - tester_shown);
        int wait = 3 + after;
        for (int attempt = 0; attempt < 2; ++attempt) {
            run.player(std::string(row.folder) + "/" + row.stem, lang,
                       "wait " + std::to_string(wait / 30.0) + "\nshot page\nquit\n");
            const long shown_at = run.tick_of("page_shown");
            const long shot_at = run.tick_of("shot", "file", "page.png");
            if (shot_at - shown_at == after) break;
            wait += static_cast<int>(after - (shot_at - shown_at));
        }
        EXPECT_EQ(run.tick_of("shot", "file", "page.png") - run.tick_of("page_shown"), after);
        std::vector<Rect> masks = row.own_look;
        masks.push_back(RELOAD_BUTTON);
        masks.push_back(TOOLBAR_HANDLE);
        EXPECT_EQ(differences(tester_page, run.shot("page"), masks), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TesterRun, ::testing::Values("cy", "en"));

// With a window and the real clock: the author saves the description (as editors do, a new file
// renamed over the old) while the page runs, and the page runs again from it.
TEST(TesterWindow, SavingTheDescriptionRunsThePageAgain) {
    if (!std::filesystem::exists(BOOK + "/swf/story/story_1.llb"))
        GTEST_SKIP() << "the sample book is not built";
    VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
    TempFolder dir;
    namespace fs = std::filesystem;
    const std::string book = dir / "book";
    for (const char* f : {"library.llb", "swf/story/story_1.llb", "swf/story/story_1_cy.xml", "audio/cy"}) {
        fs::create_directories(fs::path(book + "/" + f).parent_path());
        fs::copy(BOOK + "/" + f, book + "/" + f, fs::copy_options::recursive);
    }
    // On the real clock the library loads while the script runs: the taps wait for the window.
    dir.write("script.txt", std::string("wait 3\n") + CHOOSE_AND_START + "wait 30\nquit\n");
    std::map<std::string, std::optional<std::string>> env = {
        {"DISPLAY", display.name()}, {"WAYLAND_DISPLAY", std::nullopt}, {"XDG_STATE_HOME", dir / "state"}};
#ifdef LLYFR_SANITIZED
    env["ASAN_OPTIONS"] = "detect_leaks=0";  // the X11 libraries' own
#endif
    Child tester(TESTER,
                 {"--dir", book + "/swf/story", "--bundle", "story_1.llb", "--description", "story_1_cy.xml",
                  "--data-dir", dir / "data", "--script", dir / "script.txt", "--trace", dir / "trace.jsonl"},
                 env);
    auto wait_for = [&](const std::string& text, size_t count) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            std::string trace = read_file(dir / "trace.jsonl");
            size_t n = 0;
            for (size_t at = 0; (at = trace.find(text, at)) != std::string::npos; ++at) ++n;
            if (n >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    ASSERT_TRUE(wait_for("\"page_shown\"", 1)) << read_file(dir / "trace.jsonl");
    std::string xml = read_file(book + "/swf/story/story_1_cy.xml");
    xml.insert(xml.find("<settings>") + 10, "\n  <!-- edited -->");
    dir.write("book/swf/story/.story_1_cy.xml.new", xml);
    fs::rename(book + "/swf/story/.story_1_cy.xml.new", book + "/swf/story/story_1_cy.xml");
    const auto saved = std::chrono::steady_clock::now();
    ASSERT_TRUE(wait_for("\"page_shown\"", 2)) << read_file(dir / "trace.jsonl");
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - saved).count();
    // Two looks half a second apart see the save settled.
    EXPECT_LT(seconds, 5);
    int status = tester.stop(std::chrono::seconds(20), SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    PageRun run;
    std::ifstream in(dir / "trace.jsonl");
    for (std::string line; std::getline(in, line);) run.trace.push_back(json::parse(line));
    auto reloads = run.events("tester_reload");
    ASSERT_EQ(reloads.size(), 1u);
    EXPECT_EQ(reloads[0]["cause"], "watch");
    EXPECT_EQ(reloads[0]["ok"], true);
}

TEST(TesterRunBadInput, AFolderOutsideABookOrAWrongOptionStopsTheStart) {
    TempFolder dir;
    dir.write("loose/a/b/page_cy.xml", "<settings/>");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {"no book two levels up", {"--dir", dir / "loose/a/b"}, "has no library.llb"},
        {"no such folder", {"--dir", dir / "nowhere"}, "is not a folder"},
        {"the player's --book", {"--book", BOOK}, "--book is not an option of the page tester"},
        {"the player's --start", {"--start=swf/story/title"}, "--start is not an option of the page tester"},
    };
    for (auto& c : cases) {
        std::vector<std::string> args = {"--headless", "--data-dir", dir / "data"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProgramResult r = run_program(TESTER, args, headless_env(dir));
        EXPECT_EQ(r.exit_code, 2) << c.what;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << "\n" << r.err;
    }
}

TEST_F(TesterRun, AChosenFileOfAnotherKindIsCancelledAndStartWaits) {
    PageRun run;
    run.tester("swf/story", "story_1_cy.xml", "story_1.llb",
               std::string(CHOOSE_AND_START) + "wait 1\nquit\n");
    auto choices = run.events("tester_choice");
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0]["name"], "");
    EXPECT_EQ(choices[1]["name"], "");
    EXPECT_EQ(run.logged("story_1_cy.xml is not a Page bundle file (*.llb)"), 1u);
    EXPECT_EQ(run.logged("story_1.llb is not a XML file (*.xml;)"), 1u);
    EXPECT_TRUE(run.events("page_shown").empty());
}
