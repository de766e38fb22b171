#include <gtest/gtest.h>

#include "platform/input/MotionTrail.hpp"

using namespace llyfr;

// A finger at 700 from 0.1 s, moved to 680 at 0.2 s and to 640 at 0.3 s; read on both sides of
// each sample, and before and after them all.
TEST(MotionTrail, ReadsALineBetweenSamplesOrTheValueLastHeld) {
    MotionTrail trail;
    trail.add(0.1, 700);
    trail.add(0.2, 680);
    trail.add(0.3, 640);
    struct Case {
        Seconds t;
        double at, held;
    } cases[] = {
        {0.0, 700, 700},  {0.1, 700, 700}, {0.15, 690, 700}, {0.2, 680, 680},
        {0.25, 660, 680}, {0.3, 640, 640}, {1.0, 640, 640},
    };
    for (auto& c : cases) {
        EXPECT_DOUBLE_EQ(trail.at(c.t), c.at) << c.t;
        EXPECT_DOUBLE_EQ(trail.held_at(c.t), c.held) << c.t;
    }
    EXPECT_EQ(MotionTrail().at(1), 0);
    EXPECT_EQ(MotionTrail().held_at(1), 0);
}

TEST(MotionTrail, KeepsTheLastChangeAndWhatLaterReadsNeed) {
    MotionTrail trail;
    trail.add(0.1, 700);
    EXPECT_EQ(trail.last_change(), 0.1) << "the first sample's when none changed the value";
    trail.add(0.2, 680);
    trail.add(0.3, 680);
    trail.add(0.4, 680);
    EXPECT_EQ(trail.last_change(), 0.2) << "a finger at rest changes nothing";
    EXPECT_EQ(trail.last_time(), 0.4);

    // A second sample at the same time replaces the first.
    trail.add(0.5, 660);
    EXPECT_EQ(trail.last_change(), 0.5);
    trail.add(0.5, 650);
    EXPECT_DOUBLE_EQ(trail.at(0.5), 650);
    EXPECT_DOUBLE_EQ(trail.at(0.45), 665);

    // Forgetting keeps the sample that reads at the given time.
    trail.forget_before(0.25);
    EXPECT_DOUBLE_EQ(trail.held_at(0.25), 680);
    EXPECT_DOUBLE_EQ(trail.at(0.45), 665);
    EXPECT_DOUBLE_EQ(trail.at(0.0), 680) << "the oldest kept sample stands for what came before";
}
