/*
 * Feeds rectangles to a damage region and reads back the list it would have repainted. Near ones
 * merge, distant ones stay apart, and the list stays short however many are added. Past half the
 * frame, one rectangle covers everything.
 */
#include <gtest/gtest.h>

#include "platform/render/DamageRegion.hpp"

using namespace llyfr;

namespace {
// Overlaps are counted twice, so the sum is never less than the area really covered.
long long covered(const DamageRegion& d) {
    long long a = 0;
    for (auto& r : d.rects()) a += r.area();
    return a;
}
}  // namespace

TEST(DamageRegion, MergesWhatLiesCloseAndKeepsWhatLiesApart) {
    struct Case {
        const char* what;
        std::vector<PixelRect> added;
        size_t rects;
    };
    const Case cases[] = {
        {"overlapping", {{10, 10, 40, 40}, {30, 30, 40, 40}}, 1},
        {"inside another", {{10, 10, 100, 100}, {20, 20, 5, 5}}, 1},
        {"a few pixels apart", {{10, 10, 20, 20}, {33, 10, 20, 20}}, 1},
        {"far apart", {{0, 0, 50, 50}, {500, 400, 50, 50}}, 2},
        {"a long thin pair far apart", {{0, 0, 400, 10}, {0, 300, 400, 10}}, 2},
    };
    for (const Case& c : cases) {
        DamageRegion d(1024, 768);
        for (auto& r : c.added) d.add(r);
        EXPECT_EQ(d.rects().size(), c.rects) << c.what;
        // Whatever merged, every added pixel is still covered.
        for (auto& r : c.added) {
            // One merged rectangle must hold the added one whole; being pieced together from
            // several does not count.
            bool inside = false;
            for (auto& m : d.rects()) inside = inside || m.intersected(r) == r;
            EXPECT_TRUE(inside) << c.what;
        }
    }
}

TEST(DamageRegion, KeepsAtMostSixteenAndPaintsAllPastHalf) {
    DamageRegion d(1024, 768);
    // Forty squares in eight columns and five rows, the last at (896, 600), so merging is forced.
    for (int i = 0; i < 40; ++i) d.add({(i % 8) * 128, (i / 8) * 150, 10, 10});
    EXPECT_LE(d.rects().size(), DamageRegion::MAX_RECTS);
    EXPECT_FALSE(d.full());
    EXPECT_LT(covered(d), 1024 * 768 / 4) << "merging the closest pairs keeps it small";

    DamageRegion half(100, 100);
    half.add({0, 0, 100, 50});
    EXPECT_FALSE(half.full()) << "half is not more than half";
    // 5000 of 10000 pixels were marked; these 100 more tip it over half.
    half.add({0, 50, 10, 10});
    EXPECT_TRUE(half.full());
    ASSERT_EQ(half.rects().size(), 1u);
    EXPECT_EQ(half.rects()[0], (PixelRect{0, 0, 100, 100}));
}

TEST(DamageRegion, CutsToTheFrameAndIgnoresWhatLiesOutside) {
    DamageRegion d(200, 100);
    // Spans -50..50 both ways, so 0..50 is left. The next two, past the right edge and of zero
    // width, add nothing.
    d.add({-50, -50, 100, 100});
    d.add({300, 20, 10, 10});
    d.add({10, 10, 0, 5});
    ASSERT_EQ(d.rects().size(), 1u);
    EXPECT_EQ(d.rects()[0], (PixelRect{0, 0, 50, 50}));
    EXPECT_TRUE(DamageRegion(200, 100).empty());
    // Rounded outwards with one pixel of margin, x 1.5..4.5 becomes 0..6 and y 2.25..5.25 becomes
    // 1..7.
    EXPECT_EQ(PixelRect::covering({1.5, 2.25, 3, 3}, 1), (PixelRect{0, 1, 6, 6}));
}
