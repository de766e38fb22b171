// The sample book's jigsaw and colouring pages played headless through, in Welsh and in English
// (English chosen on the title page in an earlier run, as a child would), and reached from the
// Games and Create menus. Screen points are those of books/sample/art/crafts.py.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/BookRun.hpp"
#include "platform/render/Png.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
using namespace llyfr::test;
using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

const std::string BOOK = std::string(LLYFR_BUILD_DIR) + "/books/sample";

// jigsaw_1: the picture's place, its board's colour, a point of still sky in its first cell, a
// point of the finished picture's frame.
constexpr double PICTURE_X = 212, PICTURE_Y = 150, CELL_W = 200, CELL_H = 225;
constexpr uint32_t BOARD = 0xFBF7EE;
const Point STILL_SKY{262, 180};
const Point FRAME{512, PICTURE_Y - 9};
constexpr uint32_t FRAME_WOOD = 0xA86F43;
const Point JIGSAW_BACK{440, 700};

// create_1: the palette, the tools, the confirmation; the coloured picture's fur where the
// magic stroke passes; the paper under the painting.
Point palette(int n) { return {100.0 * ((n - 1) % 6 + 1), 700}; }
const Point MAGIC{740, 700}, SAVE{964, 60}, CLEAR{964, 170}, DRAW_BACK{60, 60};
const Point YES{402, 470}, NO{622, 470};
constexpr uint32_t FUR = 0xC98A4B, PAPER = 0xFFFDF7, INK = 0x4A3426, CARD = 0xFBF1DC;
const Point ON_MAGIC{470, 500}, ON_RED{300, 305}, ON_BLUE{640, 232}, ON_YELLOW{300, 200}, ON_INK{30, 636};

// Paintings go to dir/"pictures", or, with `pictures_dir` false, to the default under the run's
// own home.
void at_home(BookRun& run, bool pictures_dir = true) {
    run.env["HOME"] = run.dir / "home";
    if (pictures_dir) run.options = {"--pictures-dir", run.dir / "pictures"};
}

uint32_t rgb(const Image& img, Point p) {
    return img.pixel(static_cast<int>(p.x), static_cast<int>(p.y)) & 0xFFFFFF;
}
int gap(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int s : {0, 8, 16}) worst = std::max(worst, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
    return worst;
}
std::string at(Point p) {
    std::ostringstream s;
    s << p.x << " " << p.y;
    return s.str();
}

class CraftsRunTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!fs::exists(BOOK + "/swf/create/create_1.llb")) GTEST_SKIP() << "the sample book is not built";
        at_home(run);
        if (std::string(GetParam()) == "en") choose_english(run);
    }
    std::string language() const { return GetParam(); }
    BookRun run;
};

}  // namespace

// Each piece taken by its middle where the trace scattered it, topmost first, and let go at
// home; shots with half the pieces in and after the win; back to story 6.
TEST_P(CraftsRunTest, TheJigsawIsSolvedFromWhereItsPiecesLie) {
    run.go("swf/games/jigsaw_1", "wait 0.5\nquit\n");
    auto pieces = run.events("piece_scattered");
    ASSERT_EQ(pieces.size(), 6u);

    std::ostringstream s;
    s << "wait 1\nshot jigsaw_start\n";
    for (int i = 5; i >= 0; --i) {
        const json& p = pieces[static_cast<size_t>(i)];
        double w = p["width"], h = p["height"];
        Point from{p["x"].get<double>() + w / 2, p["y"].get<double>() + h / 2};
        Point to{p["home_x"].get<double>() + w / 2, p["home_y"].get<double>() + h / 2};
        s << "press " << at(from) << "\nmove " << at({(from.x + to.x) / 2, (from.y + to.y) / 2}) << "\nmove "
          << at(to) << "\nrelease " << at(to) << "\n";
        if (i == 3) s << "wait 0.2\nshot jigsaw_half\n";
    }
    s << "wait 2.2\nshot jigsaw_won\ntap " << at(JIGSAW_BACK) << "\nwait 1\nquit\n";
    run.go("swf/games/jigsaw_1", s.str());

    auto shown = run.events("page_shown");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]["type"], "JigsawPage");
    EXPECT_EQ(shown[0]["language"], language());
    EXPECT_EQ(shown[1]["path"], "swf/story/story_6");
    auto placed = run.events("piece_placed");
    ASSERT_EQ(placed.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(placed[static_cast<size_t>(i)]["piece"], 6 - i);
        EXPECT_EQ(placed[static_cast<size_t>(i)]["placed"], i + 1);
    }
    EXPECT_TRUE(run.events("piece_returned").empty());
    auto won = run.events("game_won");
    ASSERT_EQ(won.size(), 1u);
    EXPECT_EQ(won[0]["tick"], placed.back()["tick"]) << "the win comes with the last snap";
    EXPECT_TRUE(run.played("jigsaw_" + language()));
    EXPECT_TRUE(run.played("jigsaw_win_sfx"));

    // The board is bare at the start; placed cells show the picture mid-game, the finished
    // picture after the win, in its frame, and a placed piece lines up with it.
    Image start = run.shot("jigsaw_start"), half = run.shot("jigsaw_half"), done = run.shot("jigsaw_won");
    auto cell_middle = [](int piece) {
        int k = piece - 1;
        return Point{PICTURE_X + CELL_W * (k % 3 + 0.5), PICTURE_Y + CELL_H * (k / 3 + 0.3)};
    };
    for (int piece = 1; piece <= 6; ++piece) {
        SCOPED_TRACE(piece);
        Point m = cell_middle(piece);
        EXPECT_EQ(rgb(start, m), BOARD);
        EXPECT_EQ(rgb(half, m) == BOARD, piece <= 3) << "pieces 6, 5 and 4 are in";
        EXPECT_NE(rgb(done, m), BOARD);
    }
    EXPECT_NE(rgb(half, STILL_SKY), rgb(done, STILL_SKY)) << "the first piece is not in yet";
    EXPECT_EQ(rgb(half, FRAME), rgb(start, FRAME));
    EXPECT_LE(gap(rgb(done, FRAME), FRAME_WOOD), 2);
    Point sky_of_piece_4{PICTURE_X + 60, PICTURE_Y + CELL_H + 30};
    EXPECT_LE(gap(rgb(half, sky_of_piece_4), rgb(done, sky_of_piece_4)), 2);
}

// Two colours and the magic tool, "No" then "Yes", more paint, a save into the pictures folder
// (the picture is the drawing layer as it was), and back to story 8.
TEST_P(CraftsRunTest, ThePictureIsColouredClearedAndSaved) {
    std::ostringstream s;
    s << "wait 2.5\n"
      << "tap " << at(palette(3)) << "\ndrag 200 300 450 320 0.5\n"
      << "tap " << at(palette(6)) << "\ndrag 560 210 700 250 0.5\n"
      << "tap " << at(MAGIC) << "\ndrag 380 500 560 500 0.5\n"
      << "shot colour_painted\n"
      << "tap " << at(CLEAR) << "\nwait 0.2\nshot colour_confirm\n"
      << "tap " << at(NO) << "\nwait 0.2\nshot colour_no\n"
      << "tap " << at(CLEAR) << "\nwait 0.2\ntap " << at(YES) << "\nwait 0.2\nshot colour_yes\n"
      << "tap " << at(palette(2)) << "\ndrag 250 200 350 200 0.3\n"
      << "tap " << at(SAVE) << "\nwait 1.5\nshot colour_saved\n"
      << "tap " << at(DRAW_BACK) << "\nwait 1\nquit\n";
    run.go("swf/create/create_1", s.str());

    auto shown = run.events("page_shown");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]["type"], "DrawPage");
    EXPECT_EQ(shown[0]["language"], language());
    EXPECT_EQ(shown[1]["path"], "swf/story/story_8");
    auto tools = run.events("tool_chosen");
    ASSERT_EQ(tools.size(), 4u);
    EXPECT_EQ(tools[0]["colour"], "#fd0000");
    EXPECT_EQ(tools[1]["colour"], "#00c4ff");
    EXPECT_EQ(tools[2]["tool"], "tool_magic");
    EXPECT_EQ(tools[3]["colour"], "#ffbf17");
    EXPECT_EQ(run.events("paint_stroke").size(), 4u);
    EXPECT_EQ(run.events("canvas_cleared").size(), 1u);
    EXPECT_TRUE(run.played("colour_in_" + language()));
    EXPECT_TRUE(run.played("camera_sfx"));

    Image painted = run.shot("colour_painted"), confirm = run.shot("colour_confirm"),
          no = run.shot("colour_no"), yes = run.shot("colour_yes"), saved = run.shot("colour_saved");
    EXPECT_EQ(rgb(painted, ON_RED), 0xFD0000u);
    EXPECT_EQ(rgb(painted, ON_BLUE), 0x00C4FFu);
    EXPECT_EQ(rgb(painted, ON_MAGIC), FUR) << "the magic shows the coloured picture";
    EXPECT_EQ(rgb(painted, {512, 240}), PAPER);
    EXPECT_EQ(rgb(confirm, {512, 240}), CARD) << "the confirmation";
    EXPECT_EQ(rgb(no, ON_RED), 0xFD0000u);
    EXPECT_EQ(rgb(no, {512, 240}), PAPER);
    EXPECT_EQ(rgb(yes, ON_RED), PAPER);
    EXPECT_EQ(rgb(yes, ON_MAGIC), PAPER);
    EXPECT_EQ(rgb(yes, ON_INK), INK) << "the line art stays";

    auto photos = run.events("photo_saved");
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos[0]["file"], "sample-1.png");
    auto png = read_png(run.dir / "pictures/sample-1.png");
    ASSERT_TRUE(png.ok()) << png.error();
    ASSERT_EQ(png->width(), 1024);
    ASSERT_EQ(png->height(), 768);
    EXPECT_EQ(rgb(*png, ON_YELLOW), 0xFFBF17u);
    EXPECT_EQ(rgb(*png, ON_INK), INK);
    for (Point p : {SAVE, CLEAR, DRAW_BACK, MAGIC, palette(1), Point{512, 240}, Point{512, 20}})
        EXPECT_EQ(rgb(*png, p), 0xFFFFFFu) << "white, with no button or backdrop, at " << at(p);
    // Away from the buttons and the toolbar's handle, the picture is what the screen showed;
    // only the edges of the ink differ, drawn over white there and over the paper here.
    const int edge = gap(0xFFFFFF, PAPER);
    int compared = 0, exact = 0;
    for (int y = 100; y < 640; y += 3) {
        for (int x = 0; x < 900; x += 3) {
            uint32_t p = rgb(*png, {double(x), double(y)});
            if (p == 0xFFFFFF) continue;
            int d = gap(p, rgb(saved, {double(x), double(y)}));
            ASSERT_LE(d, edge) << x << "," << y;
            ++compared;
            exact += d <= 1;
        }
    }
    EXPECT_GT(compared, 1000);
    EXPECT_GT(exact, compared * 8 / 10);
}

TEST_P(CraftsRunTest, BothAreReachedFromTheirMenus) {
    struct Case {
        const char* taps;
        const char* path;
    } cases[] = {{"tap 85 43\nwait 1\ntap 520 108\n", "swf/games/jigsaw_1"},
                 {"tap 245 43\nwait 1\ntap 160 108\n", "swf/create/create_1"}};
    for (auto& c : cases) expect_reached_from_menu(run, c.taps, c.path, language());
}

INSTANTIATE_TEST_SUITE_P(Languages, CraftsRunTest, ::testing::Values("cy", "en"));

// A first start with no pictures folder named: a painting lands in ~/Pictures/llyfr/, made on
// the way; a second one beside it.
TEST(CraftsRun, PaintingsGoToThePicturesFolderOfTheHome) {
    if (!fs::exists(BOOK + "/swf/create/create_1.llb")) GTEST_SKIP() << "the sample book is not built";
    BookRun run;
    at_home(run, false);
    run.go("swf/create/create_1", "wait 2.5\ndrag 300 300 500 300 0.3\ntap " + at(SAVE) + "\nwait 1.5\ntap " +
                                      at(SAVE) + "\nwait 1.5\nquit\n");
    EXPECT_EQ(run.events("photo_saved").size(), 2u);
    EXPECT_TRUE(fs::is_regular_file(run.dir / "home/Pictures/llyfr/sample-1.png"));
    EXPECT_TRUE(fs::is_regular_file(run.dir / "home/Pictures/llyfr/sample-2.png"));
}
