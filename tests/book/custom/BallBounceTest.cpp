#include <cmath>

#include "ToyPageFixture.hpp"
#include "book/custom/BallBounce.hpp"
#include "book/custom/BallContactListener.hpp"
#include "platform/input/PointerEvent.hpp"
#include "support/LogCapture.hpp"

using namespace llyfr;
using namespace llyfr::book;

namespace {

constexpr Point BALL_START{300, 200};

// A room the size of the display: floor (top at y 680), walls and ceiling, and a 60 px ball
// in the air; the ball drawn 60 x 40 so the page has to make it round.
struct BallFixture : test::ToyPageFixture {
    std::shared_ptr<Clip> layer = std::make_shared<Clip>();
    std::shared_ptr<Clip> ball = test::centred_box("ball_mc", BALL_START.x, BALL_START.y, 60, 40);
    std::shared_ptr<Clip> marker = test::centred_box("marker", 900, 100, 20, 20);

    explicit BallFixture(double fps = 30, bool with_room = true) : ToyPageFixture(fps) {
        layer->set_name("physics_layer");
        if (with_room) test::add_display_room(*layer);
        scene->add_child(layer);
        scene->add_child(ball);
        scene->add_child(marker);
        add_sound(BallContactListener::BOUNCE_1);
        add_sound(BallContactListener::BOUNCE_2);
    }
    void start_ball() { start(BallBounce::TYPE, "swf/story/story_1", ""); }
    BallBounce& page_() { return static_cast<BallBounce&>(*page); }
    PhysicsWorld& world() { return *page_().state().world; }
    Point ball_px() {
        const Point m = world().position(page_().ball_body());
        return {m.x * 30, m.y * 30};
    }
    std::vector<nlohmann::json> bounces() { return plays("effects"); }
};

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

TEST(BallBounce, MakesTheWorldFromTheBundle) {
    BallFixture f;
    const int ball_index = f.scene->child_index(f.ball.get());
    f.start_ball();
    ASSERT_TRUE(f.page_().has_toy());
    PhysicsWorld& w = f.world();
    // Four boxes, then the ball: creation order.
    ASSERT_EQ(w.body_count(), 5u);
    EXPECT_FALSE(w.is_dynamic(w.bodies()[0]));
    EXPECT_EQ(w.bodies()[4], f.page_().ball_body());
    EXPECT_NEAR(w.position(w.bodies()[0]).x * 30, 512, 1e-3);
    EXPECT_NEAR(w.position(w.bodies()[0]).y * 30, 700, 1e-3);
    // 60 px wide: a circle of radius 1 m weighing π.
    EXPECT_NEAR(w.mass(f.page_().ball_body()), M_PI, 1e-5);
    // The floor's box is 1024 x 40 px: y 680 to 720.
    EXPECT_EQ(w.body_at({10, 681.0 / 30}, true), w.bodies()[0]);
    EXPECT_FALSE(w.body_at({10, 679.0 / 30}, true));
    EXPECT_NEAR(f.ball->height(), f.ball->width(), 1e-9);
    EXPECT_NEAR(f.ball->width(), 60, 1e-9);
    EXPECT_EQ(f.scene->child_index(f.ball.get()), ball_index);
    EXPECT_FALSE(f.layer->visible());
    EXPECT_FALSE(f.layer->mouse_enabled());
    EXPECT_EQ(f.ball->name(), "ball_mc");
    EXPECT_EQ(f.page_().state().world_scale, 30);
}

// One step for each 1/30 s of the clock, at any tick rate; the ball falls n(n+1)/4 px in n.
TEST(BallBounce, TheWorldStepsByTheClock) {
    for (double fps : {30.0, 60.0, 24.0}) {
        BallFixture f(fps);
        f.start_ball();
        f.platform.run_for(0.5);
        EXPECT_EQ(f.page_().steps_taken(), 15) << fps;
        EXPECT_NEAR(f.ball->y() - BALL_START.y, 15 * 16 / 4.0, 0.01) << fps;
        EXPECT_NEAR(f.ball->x(), BALL_START.x, 1e-6) << fps;
    }
}

TEST(BallBounce, TheGraphicTurnsBy57DegreesARadian) {
    BallFixture f;
    f.start_ball();
    // Thrown along the floor, the ball rolls.
    f.press(BALL_START);
    f.drag(BALL_START, {300, 640}, 10);
    f.drag({300, 640}, {700, 640}, 4);
    f.release({700, 640});
    f.platform.run_for(1);
    const double angle = f.world().angle(f.page_().ball_body());
    ASSERT_GT(std::abs(angle), 1);
    EXPECT_DOUBLE_EQ(f.ball->rotation(), angle * 57);
    EXPECT_NEAR(2 * M_PI * BallBounce::DEGREES_PER_RADIAN, 358.1, 0.05);
}

// Each new touch is one sound at volume 0.3, either of the two; resting makes none.
TEST(BallBounce, BouncesSoundOnNewTouchesOnly) {
    BallFixture f;
    f.start_ball();
    f.platform.run_for(15);
    auto first = f.bounces();
    ASSERT_GE(first.size(), 2u) << "the ball bounces more than once before it rests";
    for (auto& s : first) {
        EXPECT_EQ(s["volume"], 0.3);
        EXPECT_TRUE(s["file"] == "3_bounce_1_sfx" || s["file"] == "3_bounce_2_sfx") << s;
    }
    EXPECT_EQ(f.traced("ball_contact").size(), first.size());
    EXPECT_NEAR(f.traced("ball_contact")[0]["y"].get<double>(), 680, 1);
    EXPECT_NEAR(f.ball->y(), 650, 1) << "at rest on the floor";
    f.platform.run_for(10);
    EXPECT_EQ(f.bounces().size(), first.size());
}

TEST(BallBounce, APressOffTheBallSwipesAsOnAnyPage) {
    BallFixture f;
    f.start_ball();
    f.press({700, 400});
    f.drag({700, 400}, {300, 400}, 10);
    f.release({300, 400});
    f.step(2);
    ASSERT_EQ(f.requests.size(), 1u);
    EXPECT_EQ(f.requests[0].page_path, "swf/story/end");
    EXPECT_TRUE(f.traced("ball_grab").empty());
}

// The ball follows a held finger (a drag joint with a spring) and never turns the page.
TEST(BallBounce, AGrabbedBallFollowsTheFingerAndTheSwipeIsCancelled) {
    BallFixture f;
    f.start_ball();
    f.step();
    f.press(BALL_START);
    ASSERT_EQ(f.traced("ball_grab").size(), 1u);
    EXPECT_TRUE(f.platform.stage().has_event_listener(pointer::MOVE));
    f.drag(BALL_START, {BALL_START.x + 400, BALL_START.y}, 10);
    f.platform.run_for(0.5);
    EXPECT_LT(distance(f.ball_px(), {BALL_START.x + 400, BALL_START.y}), 10)
        << f.ball_px().x << "," << f.ball_px().y;
    EXPECT_EQ(f.page->x(), 0);
    f.release({BALL_START.x + 400, BALL_START.y});
    f.step(30);
    EXPECT_TRUE(f.requests.empty());
    EXPECT_EQ(f.page->x(), 0);
    EXPECT_FALSE(f.page_().state().mouseJoint);
    EXPECT_FALSE(f.platform.stage().has_event_listener(pointer::MOVE));
    auto released = f.traced("ball_release");
    ASSERT_EQ(released.size(), 1u);
    EXPECT_NEAR(released[0]["x"].get<double>(), BALL_START.x + 400, 10);
}

TEST(BallBounce, AQuickReleaseFlingsTheBallOn) {
    BallFixture f;
    f.start_ball();
    f.press(BALL_START);
    f.drag(BALL_START, {BALL_START.x + 300, BALL_START.y - 60}, 3);
    f.release({BALL_START.x + 300, BALL_START.y - 60});
    auto released = f.traced("ball_release");
    ASSERT_EQ(released.size(), 1u);
    const double vx = released[0]["vx"].get<double>(), x = released[0]["x"].get<double>();
    EXPECT_GT(vx, 300) << "pixels a second";
    f.step(5);
    EXPECT_GT(f.ball->x(), x + 20) << "it goes on without the finger";
}

TEST(BallBounce, PressesOffTheBallLeaveNoMoveListener) {
    BallFixture f;
    f.start_ball();
    f.step();
    const size_t ticks = f.platform.scheduler().tick_listener_count();
    const size_t stage = f.platform.stage().event_listener_count();
    for (int i = 0; i < 100; ++i) test::quick_tap(f.platform, {800, 300});
    EXPECT_FALSE(f.platform.stage().has_event_listener(pointer::MOVE));
    EXPECT_EQ(f.platform.stage().event_listener_count(), stage);
    EXPECT_EQ(f.platform.scheduler().tick_listener_count(), ticks);
    EXPECT_TRUE(f.traced("ball_grab").empty());
}

// A release that something above the stage stopped still lets the ball go.
TEST(BallBounce, AReleaseStoppedOnItsWayStillLetsGo) {
    BallFixture f;
    f.start_ball();
    Connection stopper = f.marker->add_event_listener(pointer::UP, [](Event& e) { e.stop_propagation(); });
    f.press(BALL_START);
    f.drag(BALL_START, Point{f.marker->x(), f.marker->y()}, 8);
    f.release(Point{f.marker->x(), f.marker->y()});
    EXPECT_FALSE(f.page_().state().mouseJoint);
    EXPECT_FALSE(f.platform.stage().has_event_listener(pointer::MOVE));
    EXPECT_EQ(f.traced("ball_release").size(), 1u);
    f.step(60);
    EXPECT_GT(f.ball->y(), 400) << "free again, it falls";
}

TEST(BallBounce, CleanUpDropsTheJointTheBodiesAndEveryRegistration) {
    BallFixture f;
    const size_t ticks = f.platform.scheduler().tick_listener_count();
    const size_t stage = f.platform.stage().event_listener_count();
    f.start_ball();
    f.press(BALL_START);
    ASSERT_TRUE(f.page_().state().mouseJoint);
    f.page->cleanUp();
    EXPECT_FALSE(f.page_().state().mouseJoint);
    EXPECT_EQ(f.world().body_count(), 0u);
    EXPECT_EQ(f.world().joint_count(), 0u);
    EXPECT_EQ(f.platform.stage().event_listener_count(), stage);
    EXPECT_EQ(f.platform.scheduler().tick_listener_count(), ticks);
    const size_t sounds = f.bounces().size();
    f.drag(BALL_START, {500, 600}, 5);
    f.release({500, 600});
    f.platform.run_for(3);
    EXPECT_EQ(f.bounces().size(), sounds);
    EXPECT_TRUE(f.traced("ball_release").empty());
}

// Held at the most the joint can pull, the ball is dragged at a thin ledge from above: it
// stops on it (continuous collision), it does not pass through.
TEST(BallBounce, AHardPullDoesNotPassThroughAThinLedge) {
    BallFixture f;
    f.layer->add_child(test::centred_box("ledge", 512, 400, 1024, 4));
    f.start_ball();
    f.press(BALL_START);
    f.platform.input().move({BALL_START.x, 760});
    f.platform.run_for(1);
    // On the ledge (its top at 398), never below it.
    EXPECT_GT(f.ball->y(), 340);
    EXPECT_LT(f.ball->y(), 398 - 30 + 2);
}

// What the bundle lacks leaves the toy (or one box) out, with one log line; the page is a
// story page all the same.
TEST(BallBounce, BadBundlesLeaveOutWhatCannotWork) {
    const double nan = NAN, inf = INFINITY;
    struct Case {
        const char* what;
        std::function<void(BallFixture&)> spoil;
        bool toy;
        size_t boxes;
        const char* logged;
    } cases[] = {
        {"no ball", [](BallFixture& f) { f.scene->remove_child(f.ball.get()); }, false, 0, "no ball_mc"},
        {"no layer", [](BallFixture& f) { f.scene->remove_child(f.layer.get()); }, false, 0,
         "no physics_layer"},
        {"ball without width", [](BallFixture& f) { f.ball->set_scale_x(0); }, false, 0,
         "ball_mc has no finite width"},
        {"ball at NaN", [nan](BallFixture& f) { f.ball->set_x(nan); }, false, 0,
         "ball_mc has no finite width"},
        {"empty box", [](BallFixture& f) { f.layer->add_child(test::centred_box("flat", 100, 100, 50, 0)); },
         true, 4, "physics_layer.flat"},
        {"box at infinity",
         [inf](BallFixture& f) { f.layer->add_child(test::centred_box("far", inf, 100, 50, 50)); }, true, 4,
         "physics_layer.far"},
        {"box sized NaN",
         [nan](BallFixture& f) {
             auto b = test::centred_box("odd", 100, 100, 50, 50);
             b->set_scale_y(nan);
             f.layer->add_child(b);
         },
         true, 4, "physics_layer.odd"},
    };
    for (auto& c : cases) {
        test::LogCapture log;
        BallFixture f;
        c.spoil(f);
        f.start_ball();
        EXPECT_EQ(f.page_().has_toy(), c.toy) << c.what;
        EXPECT_EQ(log.count_containing({"BallBounce", c.logged}), 1u) << c.what;
        if (c.toy) {
            EXPECT_EQ(f.world().body_count(), c.boxes + 1) << c.what;
        }
        f.platform.run_for(1);
        // Still a story page: a press off the ball drags as anywhere.
        f.press({700, 400});
        f.drag({700, 400}, {300, 400}, 10);
        f.release({300, 400});
        f.step(2);
        EXPECT_EQ(f.requests.size(), 1u) << c.what;
        f.page->cleanUp();
    }
}
