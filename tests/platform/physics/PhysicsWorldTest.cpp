#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/PhysicsWorld.hpp"
#include "support/LogCapture.hpp"

using namespace llyfr;

namespace {

constexpr double DT = 1.0 / 30;
// The ball pages' world: 15 m/s² downwards.
constexpr Point GRAVITY{0, 15};

BodyDef fixed_at(Point p) {
    BodyDef d;
    d.dynamic = false;
    d.position = p;
    return d;
}

BodyDef ball_at(Point p, double restitution = 0) {
    BodyDef d;
    d.position = p;
    d.restitution = restitution;
    return d;
}

void run(PhysicsWorld& w, int steps) {
    for (int i = 0; i < steps; ++i) w.step(DT, 10, 10);
}

}  // namespace

// The engine's step is semi-implicit: velocity first, then position, so after n steps of dt a
// body has fallen g dt² n(n+1)/2, which at 30 px/m and 15 m/s² is n(n+1)/4 pixels.
TEST(PhysicsWorld, FreeFallFollowsTheSemiImplicitStep) {
    for (int n : {1, 2, 5, 10, 30, 90}) {
        PhysicsWorld w(GRAVITY);
        const PhysicsBody b = w.add_circle(ball_at({0, 0}), 1);
        run(w, n);
        const double fallen_px = w.position(b).y * 30;
        EXPECT_NEAR(fallen_px, n * (n + 1) / 4.0, 1e-4 * n * n + 1e-4) << "n = " << n;
        EXPECT_NEAR(w.position(b).x, 0, 1e-9);
    }
}

TEST(PhysicsWorld, ACircleOfRadiusOneMetreWeighsPi) {
    PhysicsWorld w(GRAVITY);
    const PhysicsBody b = w.add_circle(ball_at({3, 4}), 1);
    EXPECT_NEAR(w.mass(b), M_PI, 1e-5);
    EXPECT_TRUE(w.is_dynamic(b));
    const PhysicsBody box = w.add_box(fixed_at({0, 0}), 2, 1);
    EXPECT_EQ(w.mass(box), 0);
    EXPECT_FALSE(w.is_dynamic(box));
}

TEST(PhysicsWorld, BodyAtFindsTheShapeUnderThePoint) {
    PhysicsWorld w(GRAVITY);
    const PhysicsBody floor = w.add_box(fixed_at({0, 10}), 5, 1);
    const PhysicsBody ball = w.add_circle(ball_at({0, 0}), 1);
    w.ground();
    struct Case {
        Point at;
        bool statics;
        PhysicsBody want;
    } cases[] = {
        {{0, 0}, false, ball},
        {{0.7, 0.7}, false, ball},
        // Inside the circle's box, outside the circle.
        {{0.9, 0.9}, false, {}},
        {{0, 10}, false, {}},
        {{0, 10}, true, floor},
        {{20, 20}, true, {}},
    };
    for (auto& c : cases)
        EXPECT_EQ(w.body_at(c.at, c.statics), c.want) << c.at.x << "," << c.at.y << " static " << c.statics;
}

// Contacts are heard when two shapes begin to touch, and only then.
TEST(PhysicsWorld, BeginContactsComeOncePerNewTouch) {
    PhysicsWorld w(GRAVITY);
    const PhysicsBody floor = w.add_box(fixed_at({0, 10}), 20, 0.5);
    const PhysicsBody near_ball = w.add_circle(ball_at({-5, 5}), 1);
    const PhysicsBody far_ball = w.add_circle(ball_at({5, 2}), 1);
    std::vector<BeginContact> heard;
    Connection c = w.on_begin_contact([&](const BeginContact& contact) { heard.push_back(contact); });
    run(w, 300);
    ASSERT_EQ(heard.size(), 2u);
    for (auto& h : heard) EXPECT_TRUE((h.a == floor) != (h.b == floor));
    EXPECT_TRUE(heard[0].a == near_ball || heard[0].b == near_ball);
    EXPECT_TRUE(heard[1].a == far_ball || heard[1].b == far_ball);
    // The touch point lies on the floor's top, under the ball.
    EXPECT_NEAR(heard[0].point.y, 9.5, 0.05);
    EXPECT_NEAR(heard[0].point.x, -5, 0.05);

    // Ten seconds of resting bring no more.
    run(w, 300);
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_FALSE(w.is_awake(near_ball));

    c.disconnect();
    w.remove_body(floor);
    run(w, 60);
    EXPECT_EQ(heard.size(), 2u);
}

TEST(PhysicsWorld, ABallLandingIntoACornerTouchesBothSidesInOneStep) {
    PhysicsWorld w({0, 0});
    w.add_box(fixed_at({0, 10}), 10, 1);   // floor, top at y 9
    w.add_box(fixed_at({-11, 0}), 1, 10);  // wall, right side at x -10
    // Just inside the engine's contact skin of both.
    w.add_circle(ball_at({-10 + 1.004, 9 - 1.004}), 1);
    int steps_heard = 0;
    size_t heard = 0;
    Connection c = w.on_begin_contact([&](const BeginContact&) { ++heard; });
    w.step(DT, 10, 10);
    steps_heard += heard > 0;
    EXPECT_EQ(heard, 2u);
    run(w, 30);
    EXPECT_EQ(heard, 2u);
    EXPECT_EQ(steps_heard, 1);
}

// A listener may change the world: contacts come after the step.
TEST(PhysicsWorld, AContactListenerMayRemoveBodies) {
    PhysicsWorld w(GRAVITY);
    w.add_box(fixed_at({0, 10}), 20, 0.5);
    const PhysicsBody ball = w.add_circle(ball_at({0, 5}), 1);
    Connection c = w.on_begin_contact([&](const BeginContact&) { w.remove_all(); });
    run(w, 120);
    EXPECT_EQ(w.body_count(), 0u);
    EXPECT_FALSE(w.contains(ball));
}

// Without stiffness the engine's drag joint is rigid: it holds the body where it was taken and
// never brings it to the target; a spring of 5 Hz, ratio 0.7, does.
TEST(PhysicsWorld, DragJointPullsTowardsTheTargetOnlyWithStiffness) {
    struct Case {
        double hz, ratio;
        bool reaches;
    } cases[] = {{5, 0.7, true}, {0, 0, false}};
    for (auto& c : cases) {
        PhysicsWorld w(GRAVITY);
        const PhysicsBody ball = w.add_circle(ball_at({0, 0}), 1);
        DragJointDef jd;
        jd.body = ball;
        jd.target = {0, 0};
        jd.max_force = 500 * w.mass(ball);
        jd.stiffness_hz = c.hz;
        jd.damping_ratio = c.ratio;
        const PhysicsJoint j = w.add_drag_joint(jd);
        ASSERT_TRUE(j);
        w.set_target(j, {10, 0});
        run(w, 15);
        const Point p = w.position(ball);
        if (c.reaches) {
            EXPECT_NEAR(p.x, 10, 0.3) << c.hz;
            EXPECT_NEAR(p.y, 0, 0.3) << c.hz;
        } else {
            EXPECT_NEAR(p.x, 0, 0.05) << c.hz;
            EXPECT_NEAR(p.y, 0, 0.05) << c.hz;
        }
    }
}

TEST(PhysicsWorld, RemovedBodiesAndJointsLeaveHarmlessHandles) {
    test::LogCapture log;
    PhysicsWorld w(GRAVITY);
    const PhysicsBody ball = w.add_circle(ball_at({0, 0}), 1);
    const PhysicsBody other = w.add_circle(ball_at({5, 0}), 1);
    DragJointDef jd;
    jd.body = ball;
    jd.max_force = 100;
    const PhysicsJoint j = w.add_drag_joint(jd);
    EXPECT_EQ(w.joint_count(), 1u);
    w.remove_body(ball);
    // Its joint went with it.
    EXPECT_EQ(w.joint_count(), 0u);
    EXPECT_FALSE(w.contains(j));
    w.set_target(j, {1, 1});
    w.remove_joint(j);
    w.remove_body(ball);
    w.wake(ball);
    w.set_graphic(ball, {});
    EXPECT_EQ(w.position(ball), Point{});
    EXPECT_EQ(w.mass(ball), 0);
    EXPECT_FALSE(w.add_drag_joint(jd));
    run(w, 2);
    // The other body and creation order are untouched.
    ASSERT_EQ(w.bodies().size(), 2u);  // `other` and the ground the joint hung from
    EXPECT_EQ(w.bodies()[0], other);
    EXPECT_GT(w.position(other).y, 0);
    // Once per kind.
    EXPECT_EQ(log.count_containing({"PhysicsWorld", "a body that is no longer"}), 1u);
    EXPECT_EQ(log.count_containing({"PhysicsWorld", "a joint that is no longer"}), 1u);
}

TEST(PhysicsWorld, BadNumbersMakeNoBody) {
    test::LogCapture log;
    PhysicsWorld w(GRAVITY);
    const double inf = INFINITY, nan = NAN;
    EXPECT_FALSE(w.add_box(fixed_at({nan, 0}), 1, 1));
    EXPECT_FALSE(w.add_box(fixed_at({0, inf}), 1, 1));
    EXPECT_FALSE(w.add_box(fixed_at({0, 0}), 0, 1));
    EXPECT_FALSE(w.add_box(fixed_at({0, 0}), 1, nan));
    EXPECT_FALSE(w.add_circle(ball_at({0, 0}), -1));
    EXPECT_FALSE(w.add_circle(ball_at({inf, 0}), 1));
    EXPECT_EQ(w.body_count(), 0u);
    EXPECT_EQ(log.count_containing({"PhysicsWorld"}), 6u);
}

TEST(PhysicsWorld, StateHashFollowsTheState) {
    auto make = [](PhysicsWorld& w) {
        w.add_box(fixed_at({0, 10}), 20, 0.5);
        w.add_circle(ball_at({0.3, 2}, 0.7), 1);
    };
    PhysicsWorld a(GRAVITY), b(GRAVITY);
    make(a);
    make(b);
    EXPECT_EQ(a.state_hash(), b.state_hash());
    run(a, 100);
    EXPECT_NE(a.state_hash(), b.state_hash());
    run(b, 100);
    EXPECT_EQ(a.state_hash(), b.state_hash());
}
