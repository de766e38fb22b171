/*
 * Checks the easing curves as plain functions, then the tweens that use them, on a Platform whose
 * time the tests advance themselves. A tween test sets a clip's starting values, asks for a tween,
 * runs the platform for part of its duration and compares the property with a value worked out by
 * hand. Linear easing is chosen where the halfway value should be easy to see. Callbacks set flags
 * or add to lists, so that a completion which must not happen can be checked as well as one which
 * must.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Platform.hpp"
#include "platform/display/Clip.hpp"
#include "platform/tween/Tweener.hpp"
#include "support/LogCapture.hpp"

using namespace llyfr;

TEST(Easing, CurvesAtFixedPoints) {
    // The expected values are worked from the formulas. Quad-out is 1 - (1 - t)², so 0.25 gives 1
    // - 0.5625 = 0.4375. The bounce is sampled on its first arc, 7.5625 × 0.2² = 0.3025, and on
    // its second, at 0.5.
    struct Case {
        Ease e;
        double t, v;
    } cases[] = {
        {Ease::Linear, 0.25, 0.25},
        {Ease::QuadOut, 0.5, 0.75},
        {Ease::QuadOut, 0.25, 0.4375},
        {Ease::QuadIn, 0.5, 0.25},
        {Ease::QuadInOut, 0.25, 0.125},
        {Ease::QuadInOut, 0.75, 0.875},
        {Ease::SineOut, 0.5, std::sin(M_PI / 4)},
        {Ease::BounceOut, 0.5, 0.765625},
        {Ease::BounceOut, 0.2, 0.3025},
        {Ease::BackOut, 1, 1},
        {Ease::BackIn, 0, 0},
    };
    for (auto& k : cases) EXPECT_NEAR(ease(k.e, k.t), k.v, 1e-9) << static_cast<int>(k.e) << " at " << k.t;
    for (Ease e : {Ease::Linear, Ease::QuadOut, Ease::BounceOut, Ease::BackOut, Ease::SineInOut}) {
        EXPECT_NEAR(ease(e, 0), 0, 1e-12);
        EXPECT_NEAR(ease(e, 1), 1, 1e-12);
    }
    EXPECT_GT(ease(Ease::BackOut, 0.7), 1.0) << "back overshoots";
}

namespace {
// GoogleTest builds a new fixture for each test, so no tween or elapsed time carries over from one
// to the next.
struct TweenFixture : ::testing::Test {
    Platform p;
    std::shared_ptr<Clip> obj = std::make_shared<Clip>();
    void seconds(double s) { p.run_for(s); }
};
}  // namespace

TEST_F(TweenFixture, ValuesFollowTheDefaultQuadOutOverTime) {
    // 30 ticks a second: after 15 ticks of a 1 s tween, t = 0.5 and quad-out gives 0.75.
    p.tweens().to(obj, 1.0, {.x = 100});
    seconds(0.5);
    EXPECT_NEAR(obj->x(), 75, 1e-9);
    seconds(0.5);
    EXPECT_DOUBLE_EQ(obj->x(), 100);
    EXPECT_EQ(p.tweens().active_count(), 0u);
}

TEST_F(TweenFixture, DelayStartCompleteAndFrom) {
    std::vector<std::string> events;
    obj->set_alpha(1);
    p.tweens().to(obj, 0.4,
                  {.alpha = 0,
                   .delay = 1.0,
                   .ease = Ease::Linear,
                   .on_start = [&] { events.push_back("start"); },
                   .on_complete = [&] { events.push_back("complete"); }});
    seconds(1.0);
    // At the very end of the delay the tween has started but stands at t = 0, so `on_start` has
    // run and the alpha has not moved yet.
    EXPECT_EQ(obj->alpha(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"start"}));
    seconds(0.2);
    EXPECT_NEAR(obj->alpha(), 0.5, 1e-9);
    seconds(0.2);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "complete"}));

    auto other = std::make_shared<Clip>();
    other->set_y(300);
    // In a from tween the given value is the start and the clip's present value, 300, is the end.
    p.tweens().from(other, 1.0, {.y = 0});
    EXPECT_EQ(other->y(), 0) << "a from tween shows its start at once";
    seconds(1.0);
    EXPECT_EQ(other->y(), 300);
}

TEST_F(TweenFixture, OverwriteStopsTheOldTweenWhereItIsWithoutItsCompletion) {
    bool first_done = false, second_done = false, alpha_done = false;
    p.tweens().to(obj, 1.0, {.x = 100, .on_complete = [&] { first_done = true; }});
    p.tweens().to(obj, 2.0, {.alpha = 0, .on_complete = [&] { alpha_done = true; }});
    seconds(0.5);
    double where = obj->x();
    p.tweens().to(obj, 1.0, {.x = -50, .ease = Ease::Linear, .on_complete = [&] { second_done = true; }});
    seconds(0.5);
    // The new tween sets out from where the old one stopped: quad-out had reached 75, so halfway
    // to -50 is 75 - 62.5 = 12.5.
    EXPECT_NEAR(obj->x(), where + (-50 - where) * 0.5, 1e-9);
    // This brings the total to 2.5 s, past the end of the alpha tween at 2 s and past the 1 s at
    // which the first tween would have completed.
    seconds(1.5);
    EXPECT_FALSE(first_done);
    EXPECT_TRUE(second_done);
    EXPECT_TRUE(alpha_done) << "other properties are not overwritten";
    EXPECT_DOUBLE_EQ(obj->x(), -50);
}

TEST_F(TweenFixture, CompletionsRunInTheOrderTweensWereMade) {
    std::vector<int> done;
    auto a = std::make_shared<Clip>(), b = std::make_shared<Clip>(), c = std::make_shared<Clip>();
    p.tweens().to(c, 0.5, {.x = 1, .on_complete = [&] { done.push_back(3); }});
    p.tweens().to(a, 0.5, {.x = 1, .on_complete = [&] { done.push_back(1); }});
    p.tweens().to(b, 0.5, {.x = 1, .on_complete = [&] { done.push_back(2); }});
    seconds(0.5);
    // All three end on the same tick, and the numbers follow neither the names nor their own
    // order, so only the order of creation gives 3, 1, 2.
    EXPECT_EQ(done, (std::vector<int>{3, 1, 2}));
}

TEST_F(TweenFixture, ShortRotationCrossesOneEighty) {
    struct Case {
        double from, to, mid;
    } cases[] = {{170, -170, 180}, {-170, 170, -180}, {10, 350, 0}, {0, 90, 45}};
    // The short way adds or takes off a full turn when the difference is over 180: from 170 to
    // -170 is -340, which becomes +20, so the middle is 180. From 0 to 90 is short already and
    // stays as it is.
    for (auto& k : cases) {
        obj->set_rotation(k.from);
        p.tweens().to(obj, 1.0, {.rotation = k.to, .ease = Ease::Linear, .short_rotation = true});
        seconds(0.5);
        EXPECT_NEAR(obj->rotation(), k.mid, 1e-9) << k.from << " -> " << k.to;
        seconds(0.5);
        // The end may be a full turn away from `to`, as 170 + 20 = 190 stands for -170, so the two
        // are compared modulo 360.
        EXPECT_NEAR(std::remainder(obj->rotation() - k.to, 360.0), 0, 1e-9);
    }
    obj->set_rotation(170);
    p.tweens().to(obj, 1.0, {.rotation = -170, .ease = Ease::Linear});
    seconds(0.5);
    EXPECT_NEAR(obj->rotation(), 0, 1e-9) << "without it, the long way";
}

TEST_F(TweenFixture, KillByTargetAndHandles) {
    bool done = false;
    p.tweens().to(obj, 1.0, {.x = 100, .on_complete = [&] { done = true; }});
    auto h = p.tweens().to(obj, 1.0, {.y = 100});
    seconds(0.2);
    EXPECT_TRUE(p.tweens().is_tweening(obj.get()));
    // The handle stops the `y` tween alone; the `x` tween runs on until the call by target below.
    h.kill();
    double y = obj->y();
    p.tweens().kill_tweens_of(obj.get());
    double x = obj->x();
    // Only 0.8 s of either tween was left, so one that had survived would have moved its property
    // and finished by now.
    seconds(1.0);
    EXPECT_FALSE(done);
    EXPECT_EQ(obj->x(), x);
    EXPECT_EQ(obj->y(), y);
    EXPECT_FALSE(p.tweens().is_tweening(obj.get()));
}

TEST_F(TweenFixture, BadDurationsAreClampedToZeroWithALogLine) {
    test::LogCapture log;
    bool done = false;
    p.tweens().to(obj, -1.0, {.x = 10, .on_complete = [&] { done = true; }});
    p.tweens().to(obj, std::nan(""), {.y = 10});
    // Both lines are logged by the calls themselves, before any tick; the values and the
    // completion are looked at after the next one.
    EXPECT_EQ(log.count(), 2u);
    p.step();
    EXPECT_TRUE(done);
    EXPECT_EQ(obj->x(), 10);
    EXPECT_EQ(obj->y(), 10);
}

TEST_F(TweenFixture, AnyNumberAndTargetsThatGoAway) {
    double volume = 0;
    p.tweens().to_value(
        &volume, "volume", [&] { return volume; }, [&](double v) { volume = v; }, 1.0, 1.0,
        {.ease = Ease::Linear});
    seconds(0.5);
    EXPECT_NEAR(volume, 0.5, 1e-9);
    auto gone = std::make_shared<Clip>();
    p.tweens().to(gone, 1.0, {.x = 5});
    gone.reset();
    seconds(1.0);  // no crash, the tween ends quietly
    // The second just run also covers the 0.5 s the volume tween had left, so both must be gone.
    EXPECT_EQ(p.tweens().active_count(), 0u);
}
