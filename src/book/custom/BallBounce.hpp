#pragma once
// A story page with a ball to play with: the ball drawn in the bundle falls, bounces off the
// fixed boxes the bundle marks out, and can be grabbed and flung; every new touch makes a
// bounce sound. Apart from the toy it is a basic page (arrows, previews, text steps, binding).
//
// Bundle: `scene` holds `physics_layer`, whose children each mark one fixed box (position: the
// box's centre; width and height: its size; the layer is hidden once read), and `ball_mc`,
// whose position is the ball's centre and width its diameter. Both lie at the scene's origin
// unscaled. The world has 30 px to the metre and gravity (0, 15) m/s², y downwards.
//
// Time: the world moves in fixed steps of STEP seconds, one for each STEP of the scheduler's
// clock, whatever the tick rate; it never reads the real clock, so the toy moves alike at any
// `--fps` and a run replays exactly.
//
// Pointer: presses and releases are heard on the stage, after the page's swipe layer. A press
// on the ball cancels the swipe, stops the press there and hangs the ball on a drag joint
// towards the finger; moves are heard only while the ball is held; the release lets it go with
// the speed it has. A release that something above the stage stopped still lets it go (the
// input's release notice).
//
// A bundle without `scene`, `physics_layer` or `ball_mc` (or whose ball has no usable size)
// has no toy and is otherwise an ordinary story page; a box without a finite, non-zero size or
// position is left out. One log line each.

#include <memory>

#include "book/page/BasicPage.hpp"
#include "platform/core/Connection.hpp"
#include "platform/physics/PhysicsWorld.hpp"

namespace llyfr {
class PointerEvent;
}

namespace llyfr::book {

class BallContactListener;

struct BallBounceState {
    std::unique_ptr<PhysicsWorld> world;
    // Pixels to the metre.
    int world_scale = 30;
    std::shared_ptr<Container> physics_layer;
    std::shared_ptr<DisplayObject> ball_object;
    // The pointer's last position, metres.
    double mouse_world_x = 0, mouse_world_y = 0;
    // The joint while the ball is held; empty otherwise.
    PhysicsJoint mouseJoint;
    std::unique_ptr<BallContactListener> ballContactListener;
};

class BallBounce : public BasicPage, private BallBounceState {
public:
    using State = BallBounceState;

    static constexpr const char* TYPE = "BallBounce";
    // Seconds of world time per step, and the engine's iterations.
    static constexpr double STEP = 1.0 / 30;
    static constexpr int VELOCITY_ITERATIONS = 10;
    static constexpr int POSITION_ITERATIONS = 10;
    // Metres per second squared, y downwards.
    static constexpr Point GRAVITY{0, 15};
    static constexpr double RESTITUTION = 0.7;
    // The joint's pull: newtons per kilogram of the held body.
    static constexpr double FORCE_PER_KG = 500;
    // The joint's spring: the engine's joint without one holds the ball where it was taken.
    static constexpr double JOINT_HZ = 5;
    static constexpr double JOINT_DAMPING = 0.7;
    // Degrees shown per radian turned (the book's figure, not 180/π).
    static constexpr double DEGREES_PER_RADIAN = 57;
    // After a stall (a slow machine, a debugger) the world catches up at most this many steps
    // in one tick and lets the rest go.
    static constexpr int MAX_STEPS_PER_TICK = 4;

    explicit BallBounce(Platform& platform, PageMode mode = PageMode::App);
    ~BallBounce() override;
    const char* kind() const override { return "BallBounce"; }

    void init(const PageContext& context) override;
    void cleanUp() override;

    // Builds the world from the bundle and starts listening.
    void create_physics();
    // A circle of radius r pixels at (x, y) pixels, density 1, restitution 0.7. With a graphic:
    // linked to the body, put at (x, y) with width and height 2r, and placed into `scene` at
    // `index` (on top when -1).
    PhysicsBody draw_circle(double x, double y, double r, bool dynamic,
                            std::shared_ptr<DisplayObject> graphic = nullptr, int index = -1);
    // A w x h pixel box centred on (x, y), density 1. With a graphic: linked, sized the same and
    // added on top of the page.
    PhysicsBody draw_box(double x, double y, double w, double h, bool dynamic,
                         std::shared_ptr<DisplayObject> graphic = nullptr);
    // One tick: the steps due by the clock, then the linked graphics follow their bodies.
    void update();
    // The body under the last pointer position; static bodies only when asked.
    PhysicsBody GetBodyAtMouse(bool include_static = false);

    const State& state() const { return *this; }
    // Has the page a toy (the world has the ball)?
    bool has_toy() const { return static_cast<bool>(_ball); }
    PhysicsBody ball_body() const { return _ball; }
    // Steps taken since the toy started.
    long steps_taken() const { return _steps_done; }

private:
    void on_mouse_down(PointerEvent& e);
    void update_mouse(const PointerEvent& e);
    void on_mouse_up();
    void set_mouse(Point stage_point);
    void step_world();
    void release_joint();

    std::shared_ptr<Container> _scene;
    PhysicsBody _ball;
    Seconds _start = 0;
    long _steps_done = 0;
    ScopedConnection _tick;
    ScopedConnection _press;
    ScopedConnection _release;
    ScopedConnection _move;
    ScopedConnection _release_notice;
    ScopedConnection _contacts;
};

}  // namespace llyfr::book
