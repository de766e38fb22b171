// Time warping of made feature sequences: stretches recovered, extra stretches passed over.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Dtw.hpp"

using namespace llyfr::align;

namespace {

// A smooth path through three dimensions, one frame per step.
Features walk(size_t frames, unsigned seed) {
    // Values lie frame after frame, three to a frame. The fixed seed makes the walk repeatable.
    Features f;
    f.frames = frames;
    f.dims = 3;
    f.values.resize(frames * 3);
    std::mt19937 random(seed);
    std::normal_distribution<float> step(0.0f, 1.0f);
    // Carried from frame to frame and never reset: each frame is the one before plus a random
    // step, which makes neighbours alike.
    float v[3] = {0, 0, 0};
    for (size_t i = 0; i < frames; ++i)
        for (size_t d = 0; d < 3; ++d) f.frame(i)[d] = v[d] += step(random);
    return f;
}

// `f` played `factor` times as slow, by linear interpolation.
Features stretched(const Features& f, double factor) {
    Features s;
    s.dims = f.dims;
    // Scales the steps between frames, not the frames, so both ends are kept. 120 frames at 1.45
    // give 119 * 1.45 = 172.55, rounded to 173, and so 174 frames.
    s.frames = size_t(std::lround(double(f.frames - 1) * factor)) + 1;
    s.values.resize(s.frames * s.dims);
    for (size_t j = 0; j < s.frames; ++j) {
        // Rounding up can carry the last frame past the source: 173 / 1.45 is about 119.3, held at
        // 119.
        double x = std::min(double(f.frames - 1), double(j) / factor);
        size_t a = size_t(x), b = std::min(f.frames - 1, a + 1);
        for (size_t d = 0; d < f.dims; ++d)
            s.frame(j)[d] = float(f.frame(a)[d] + (f.frame(b)[d] - f.frame(a)[d]) * (x - double(a)));
    }
    return s;
}

}  // namespace

TEST(Dtw, AStretchedCopyIsMatchedAlongTheStretch) {
    Features base = walk(120, 3);
    for (double factor : {0.6, 1.0, 1.45, 2.2}) {
        Features other = stretched(base, factor);
        DtwPath path = dtw(base, other, DtwOptions{20});
        ASSERT_FALSE(path.empty()) << factor;
        EXPECT_EQ(path.steps.front().i, 0u);
        EXPECT_EQ(path.steps.back().j, other.frames - 1);
        // Row 50 at factor 2.2 belongs at frame 110, give or take 2.2 frames; for the three
        // smaller factors the tolerance is 1.5.
        for (const DtwStep& s : path.steps) {
            // Rows of a slowed copy cover several frames: each lies near its own place.
            ASSERT_NEAR(double(s.j), double(s.i) * factor, std::max(1.5, factor))
                << factor << " at row " << s.i;
            // No gap rows were given, so nothing may be passed over.
            EXPECT_FALSE(s.skipped);
        }
    }
}

TEST(Dtw, SpeechTheReferenceLacksIsPassedOverAtAGapRow) {
    Features base = walk(80, 5);
    // Thirty frames of something else between frames 39 and 40.
    Features junk = walk(30, 11);
    // Moves the junk far from the walk, so that matching it to any row costs much more than a
    // usual match.
    for (float& v : junk.values) v += 40;
    Features other;
    other.dims = 3;
    other.frames = 110;
    // Positions in `values` count floats, hence three for each frame.
    other.values.assign(base.values.begin(), base.values.begin() + 40 * 3);
    other.values.insert(other.values.end(), junk.values.begin(), junk.values.end());
    other.values.insert(other.values.end(), base.values.begin() + 40 * 3, base.values.end());

    DtwOptions options{40};
    // One flag for each reference row. Row 39 is the last before the junk and the only place where
    // frames may be passed over.
    options.gap_rows.assign(80, false);
    options.gap_rows[39] = true;
    options.skip_cost = 2;
    options.skip_entry = 10;
    DtwPath path = dtw(base, other, options);
    ASSERT_FALSE(path.empty());
    for (const DtwStep& s : path.steps) {
        bool in_junk = s.j >= 40 && s.j < 70;
        EXPECT_EQ(s.skipped, in_junk) << "frame " << s.j;
        if (!s.skipped) {
            // Behind the junk the two run 30 apart: row 40 meets frame 70.
            EXPECT_EQ(s.j, s.i < 40 ? s.i : s.i + 30) << "row " << s.i;
        }
    }
}

TEST(Dtw, AReferenceWordTheOtherLacksIsLeftOutWhole) {
    // The reference holds 25 frames (rows 40 to 64) that the other sequence never has.
    Features other = walk(80, 5);
    Features extra = walk(25, 13);
    // Shifted away from the walk, so these rows have no good match in the other sequence.
    for (float& v : extra.values) v -= 40;
    Features reference;
    reference.dims = 3;
    reference.frames = 105;
    reference.values.assign(other.values.begin(), other.values.begin() + 40 * 3);
    reference.values.insert(reference.values.end(), extra.values.begin(), extra.values.end());
    reference.values.insert(reference.values.end(), other.values.begin() + 40 * 3, other.values.end());

    DtwOptions options{40};
    // Row ranges with both ends included, one for each word. Rows 0 to 9 are in none of them.
    options.droppable = {{10, 39}, {40, 64}, {65, 104}};
    options.drop_cost = 2;
    options.drop_entry = 10;
    DtwPath path = dtw(reference, other, options);
    ASSERT_FALSE(path.empty());
    // Dropped words are given by their index in `droppable`; 1 is the range 40 to 64.
    EXPECT_EQ(path.dropped, (std::vector<size_t>{1}));
    for (const DtwStep& s : path.steps) {
        EXPECT_FALSE(s.i >= 40 && s.i < 65) << "row " << s.i << " of the word left out";
        // Past the gap a row lies 25 ahead of its frame: row 65 meets frame 40.
        EXPECT_EQ(s.j, s.i < 40 ? s.i : s.i - 25) << "row " << s.i;
    }
}
