// The sample book's two games played headless through, in Welsh and in English (English chosen
// on the title page in an earlier run, as a child would), and reached from the Games menu.
// Screen points are those of books/sample/art/games.py.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/BookRun.hpp"
#include "platform/render/Png.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
using namespace llyfr::test;

namespace {

const std::string BOOK = std::string(LLYFR_BUILD_DIR) + "/books/sample";

// game_1: each difference in the first and the second picture; the found row; the window.
const Point DIFFERENCES[2][5] = {{{434, 185}, {119, 270}, {404, 382}, {254, 460}, {464, 456}},
                                 {{930, 185}, {615, 270}, {900, 382}, {750, 460}, {960, 456}}};
const Point MARKERS[5] = {{292, 620}, {402, 620}, {512, 620}, {622, 620}, {732, 620}};
constexpr const char* TAP_YES = "tap 402 478";
constexpr const char* TAP_NO = "tap 622 478";
constexpr const char* TAP_RESET = "tap 964 50";
constexpr const char* TAP_BACK = "tap 60 50";
// A point of the page's backdrop that the window's veil darkens.
const Point VEILED{100, 700};

std::string tap(Point p) {
    std::ostringstream s;
    s << "tap " << p.x << " " << p.y << "\n";
    return s.str();
}

int brightness(const Image& img, Point p) {
    uint32_t c = img.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    return static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF));
}
bool white(const Image& img, Point p) {
    return (img.pixel(static_cast<int>(p.x), static_cast<int>(p.y)) & 0xFFFFFF) == 0xFFFFFF;
}

class GamesRun : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(BOOK + "/swf/games/game_1.llb"))
            GTEST_SKIP() << "the sample book is not built";
        if (std::string(GetParam()) == "en") choose_english(run);
    }
    std::string language() const { return GetParam(); }
    BookRun run;
};

}  // namespace

TEST_P(GamesRun, SpotTheDifferenceIsSolvedClosedResetAndLeft) {
    // Found in the order 3, 1, 5, 2, 4, in both pictures by turns.
    const int order[] = {3, 1, 5, 2, 4};
    std::string script = "wait 1\nshot spot_start\n";
    for (int i = 0; i < 5; ++i) script += tap(DIFFERENCES[i % 2][order[i] - 1]);
    script += "wait 0.5\nshot spot_row\nwait 0.6\nshot spot_window\n";
    script += std::string(TAP_NO) + "\nwait 0.2\nshot spot_no\n" + TAP_RESET +
              "\nwait 0.2\nshot spot_reset\n" + TAP_BACK + "\nwait 1\nquit\n";
    run.go("swf/games/game_1", script);

    auto shown = run.events("page_shown");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]["path"], "swf/games/game_1");
    EXPECT_EQ(shown[0]["type"], "SpotTheDifPage");
    EXPECT_EQ(shown[0]["language"], language());
    // Back: story 2, in the same language.
    EXPECT_EQ(shown[1]["path"], "swf/story/story_2");
    EXPECT_EQ(shown[1]["language"], language());

    auto found = run.events("difference_found");
    ASSERT_EQ(found.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(found[i]["difference"], order[i]);
        EXPECT_EQ(found[i]["found"], i + 1);
    }
    auto won = run.events("game_won");
    ASSERT_EQ(won.size(), 1u);
    EXPECT_NEAR(won[0]["t"].get<double>() - found[4]["t"].get<double>(), 1.0, 1e-6);
    EXPECT_EQ(run.events("game_reset").size(), 1u);
    EXPECT_TRUE(run.played("spot_" + language()));
    EXPECT_TRUE(run.played("jigsaw_win_sfx"));

    // The row: empty slots at the start, each with its difference once all are found; the
    // window veils the page; "No" lifts it and keeps the row; reset empties it.
    Image start = run.shot("spot_start"), row = run.shot("spot_row"), window = run.shot("spot_window"),
          no = run.shot("spot_no"), reset = run.shot("spot_reset");
    for (const Point& m : MARKERS) {
        EXPECT_TRUE(white(start, m));
        EXPECT_FALSE(white(row, m));
        EXPECT_FALSE(white(no, m));
        EXPECT_TRUE(white(reset, m));
    }
    EXPECT_LT(brightness(window, VEILED), brightness(row, VEILED) - 150);
    EXPECT_EQ(brightness(no, VEILED), brightness(row, VEILED));
}

TEST_P(GamesRun, TheShapePuzzleIsSolvedByDraggingAndYesDealsItAgain) {
    run.go("swf/games/puzzle_1", "wait 0.5\nquit\n");
    auto pieces = run.events("piece_scattered");
    ASSERT_EQ(pieces.size(), 5u);

    // Each piece picked up where the trace says it lies and let go on its outline.
    std::ostringstream s;
    s << "wait 1\n";
    for (auto& p : pieces) {
        double x = p["x"], y = p["y"], hx = p["home_x"], hy = p["home_y"];
        s << "press " << x << " " << y << "\nmove " << (x + hx) / 2 << " " << (y + hy) / 2 << "\nmove " << hx
          << " " << hy << "\nrelease " << hx << " " << hy << "\n";
    }
    s << "wait 0.5\nshot puzzle_won\n" << TAP_YES << "\nwait 0.5\nshot puzzle_again\nquit\n";
    run.go("swf/games/puzzle_1", s.str());

    auto shown = run.events("page_shown");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["type"], "ShapePage");
    EXPECT_EQ(shown[0]["language"], language());
    EXPECT_EQ(run.events("piece_placed").size(), 5u);
    EXPECT_TRUE(run.events("piece_returned").empty());
    ASSERT_EQ(run.events("game_won").size(), 1u);
    EXPECT_EQ(run.events("game_reset").size(), 1u);

    // Yes deals the five authored places out again, each once.
    auto scattered = run.events("piece_scattered");
    ASSERT_EQ(scattered.size(), 10u);
    std::multiset<std::pair<double, double>> authored, dealt;
    for (int i = 0; i < 5; ++i) {
        authored.insert({scattered[i]["x"].get<double>(), scattered[i]["y"].get<double>()});
        dealt.insert({scattered[5 + i]["x"].get<double>(), scattered[5 + i]["y"].get<double>()});
    }
    EXPECT_EQ(dealt, authored);

    Image won = run.shot("puzzle_won"), again = run.shot("puzzle_again");
    EXPECT_LT(brightness(won, VEILED), brightness(again, VEILED) - 150);
}

// The Games menu: handle, Games, a thumbnail.
TEST_P(GamesRun, BothGamesAreReachedFromTheGamesMenu) {
    struct Case {
        Point thumbnail;
        const char* path;
    } cases[] = {{{160, 108}, "swf/games/game_1"}, {{340, 108}, "swf/games/puzzle_1"}};
    for (auto& c : cases)
        expect_reached_from_menu(run, "tap 85 43\nwait 1\n" + tap(c.thumbnail), c.path, language());
}

INSTANTIATE_TEST_SUITE_P(Languages, GamesRun, ::testing::Values("cy", "en"));
