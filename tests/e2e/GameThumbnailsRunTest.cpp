// The Games menu's thumbnails, made when the sample book is built, show each game as a child
// finds it on arrival, compared region by region with headless shots of the page just opened.
// Screen points are those of books/sample/art/games.py.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/BookRun.hpp"
#include "platform/render/Png.hpp"

using namespace llyfr;
using namespace llyfr::test;

namespace {

const std::string BOOK = std::string(LLYFR_BUILD_DIR) + "/books/sample";
// game_1's differences in the first and in the second picture.
const Point DIFFERENCES[] = {{434, 185}, {119, 270}, {404, 382}, {254, 460}, {464, 456},
                             {930, 185}, {615, 270}, {900, 382}, {750, 460}, {960, 456}};

double channel(uint32_t argb, int shift) { return double((argb >> shift) & 0xFF); }

// The mean difference, over the thumbnail's pixels in [x0, x1) x [y0, y1) and their colour
// channels, between the thumbnail and the shot averaged down to the thumbnail's size. The
// toolbar's handle, which is not the page's, is left out.
double region_diff(const Image& thumb, const Image& shot, int x0, int y0, int x1, int y1) {
    const double sx = double(shot.width()) / thumb.width(), sy = double(shot.height()) / thumb.height();
    double sum = 0;
    int n = 0;
    for (int ty = std::max(y0, 0); ty < std::min(y1, thumb.height()); ++ty)
        for (int tx = std::max(x0, 0); tx < std::min(x1, thumb.width()); ++tx) {
            const int ax = int(tx * sx), bx = int(std::ceil((tx + 1) * sx));
            const int ay = int(ty * sy), by = int(std::ceil((ty + 1) * sy));
            if (ay < 48 && bx > 440 && ax < 584) continue;
            for (int shift : {0, 8, 16}) {
                double avg = 0;
                for (int y = ay; y < by; ++y)
                    for (int x = ax; x < bx; ++x) avg += channel(shot.pixel(x, y), shift);
                avg /= double((bx - ax) * (by - ay));
                sum += std::abs(avg - channel(thumb.pixel(tx, ty), shift));
                ++n;
            }
        }
    return n ? sum / n : 0;
}

// The page's first shot: a shot at each of its first ticks, the first in which it stands whole
// (as in the tenth).
std::optional<Image> arrival(const std::string& page) {
    constexpr int TICKS = 10;
    std::string script;
    for (int i = 0; i < TICKS; ++i) script += "shot tick_" + std::to_string(i) + "\nwait 0.0333\n";
    BookRun run;
    run.go(page, script + "quit\n");
    std::vector<Image> shots;
    for (int i = 0; i < TICKS; ++i)
        if (auto s = read_png(run.dir / ("shots/tick_" + std::to_string(i) + ".png"))) shots.push_back(*s);
    if (shots.size() != TICKS) return std::nullopt;
    const uint32_t settled = shots.back().pixel(100, 700);
    for (auto& s : shots)
        if (s.pixel(100, 700) == settled) return s;
    return std::nullopt;
}

}  // namespace

TEST(GameThumbnails, EachShowsItsGameAsItOpens) {
    if (!std::filesystem::exists(BOOK + "/img/games/game_1.png"))
        GTEST_SKIP() << "the sample book is not built";
    for (const std::string game : {"game_1", "puzzle_1"}) {
        SCOPED_TRACE(game);
        auto shot = arrival("swf/games/" + game);
        auto thumb = read_png(BOOK + "/img/games/" + game + ".png");
        ASSERT_TRUE(shot && thumb);
        ASSERT_EQ(thumb->width(), 160);
        ASSERT_EQ(thumb->height(), 120);
        // Regions of 20 px: drawn at another size, and with the farm's animals a tick or two on,
        // they differ by less than 16; a white strip for the backdrop, a missing button or an
        // open window differ by 50 and more.
        for (int y = 0; y < 120; y += 20)
            for (int x = 0; x < 160; x += 20)
                EXPECT_LT(region_diff(*thumb, *shot, x, y, x + 20, y + 20), 16.0)
                    << "the region at (" << x << ", " << y << ")";
        if (game != "game_1") continue;
        // Each difference as its picture shows it (under 9 here); one drawn as in the other
        // picture differs by 16 and more.
        for (Point p : DIFFERENCES) {
            const int x = int(p.x / 6.4), y = int(p.y / 6.4);
            EXPECT_LT(region_diff(*thumb, *shot, x - 6, y - 6, x + 6, y + 6), 12.0)
                << "the difference at (" << p.x << ", " << p.y << ")";
        }
    }
}
