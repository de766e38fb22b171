/*
 * Adds a physics toy to a basic page. init() builds the world from the bundle and starts the
 * listeners; from then on the scheduler's tick steps the world and copies each body's place to its
 * graphic, while pointer events only create, aim or remove the drag joint. Display lengths are
 * pixels and world lengths metres, so values are multiplied or divided by world_scale wherever
 * they cross. cleanUp() cuts the connections before it empties the world, because their callbacks
 * use it.
 */
#include "book/custom/BallBounce.hpp"

#include <cmath>

#include "book/custom/BallContactListener.hpp"
#include "platform/Platform.hpp"
#include "platform/input/PointerEvent.hpp"
#include "platform/log/Log.hpp"

namespace llyfr::book {

namespace {

// Adding 0.0 turns a negative zero into plain zero: -0.001 rounds to -0 and would otherwise reach
// the trace with its sign.
double two_decimals(double v) { return std::round(v * 100) / 100 + 0.0; }

bool usable(double v) { return std::isfinite(v); }

// Gives `o` this width and height in its parent's space, by its scale.
void set_size(DisplayObject& o, double w, double h) {
    // The measured size already includes the present scale, so the new scale is a ratio of it:
    // width 50 at scale 0.5, asked to be 100, gives scale 1. An axis of zero size keeps its scale,
    // as there is nothing to divide by.
    const double ow = o.width(), oh = o.height();
    if (ow > 0 && usable(ow)) o.set_scale_x(o.scale_x() * w / ow);
    if (oh > 0 && usable(oh)) o.set_scale_y(o.scale_y() * h / oh);
}

}  // namespace

BallBounce::BallBounce(Platform& platform, PageMode mode) : BasicPage(platform, mode) {}

// Defined here because the header only forward-declares BallContactListener, and destroying the
// unique_ptr needs the complete type.
BallBounce::~BallBounce() = default;

void BallBounce::init(const PageContext& context) {
    // The base goes first: create_physics() reads _page_xml and _asset_swf, which belong to the
    // basic page.
    BasicPage::init(context);
    create_physics();
}

// [SECTION] building

void BallBounce::create_physics() {
    const std::string where =
        "BallBounce: [create_physics] " + (_page_xml ? _page_xml->source_name() : std::string());
    _scene = _asset_swf
                 ? std::dynamic_pointer_cast<Container>(_asset_swf->shared_child(_asset_swf->find("scene")))
                 : nullptr;
    if (!_scene) {
        log_line(where + ": the bundle has no scene; the page has no ball");
        return;
    }
    physics_layer =
        std::dynamic_pointer_cast<Container>(_scene->shared_child(_scene->child_by_name("physics_layer")));
    ball_object = _scene->shared_child(_scene->child_by_name("ball_mc"));
    if (!physics_layer || !ball_object) {
        log_line(where + ": the scene has no " + (physics_layer ? "ball_mc" : "physics_layer") +
                 "; the page has no ball");
        // Both are dropped so that state() does not show half a toy. `world` is still null at this
        // point, which makes update() and the pointer handlers return at once.
        physics_layer.reset();
        ball_object.reset();
        return;
    }

    world = std::make_unique<PhysicsWorld>(GRAVITY);
    ballContactListener = std::make_unique<BallContactListener>(_platform, world_scale);
    _contacts =
        world->on_begin_contact([this](const BeginContact& c) { ballContactListener->begin_contact(c); });

    for (auto& child : physics_layer->children()) {
        const double x = child->x(), y = child->y(), w = child->width(), h = child->height();
        if (!usable(x) || !usable(y) || !usable(w) || !usable(h) || !(w > 0) || !(h > 0)) {
            log_line(where + ": physics_layer." + child->name() +
                     " has no finite, non-zero size and place; it makes no box");
            continue;
        }
        // The box gets no graphic: the child only marks its place, and step_world() passes over
        // bodies without one.
        draw_box(x, y, w, h, false);
    }

    const double bw = ball_object->width();
    if (!usable(bw) || !(bw > 0) || !usable(ball_object->x()) || !usable(ball_object->y())) {
        log_line(where + ": ball_mc has no finite width and place; the page has no ball");
    } else {
        // Handing over the ball's present child index keeps its depth in the scene. draw_circle()
        // also makes the height equal to the width, so a ball drawn 60 x 50 is shown 60 x 60.
        _ball = draw_circle(ball_object->x(), ball_object->y(), bw / 2, true, ball_object,
                            _scene->child_index(ball_object.get()));
    }
    // Reached both when the ball's size or place is unusable and when the engine returns no body.
    // The boxes are removed, and since no tick or pointer listener exists yet, the page carries on
    // without the toy.
    if (!_ball) {
        world->remove_all();
        _contacts.disconnect();
        return;
    }

    // The start time and the step count are set together, because update() measures the steps due
    // from _start.
    _start = _platform.scheduler().now();
    _steps_done = 0;
    _tick = _platform.scheduler().on_tick([this] { update(); });
    Stage& stage = _platform.stage();
    _press = stage.add_event_listener(pointer::DOWN,
                                      [this](Event& e) { on_mouse_down(static_cast<PointerEvent&>(e)); });
    _release = stage.add_event_listener(pointer::UP, [this](Event&) { on_mouse_up(); });

    physics_layer->set_visible(false);
    physics_layer->set_mouse_enabled(false);
    physics_layer->set_mouse_children(false);
}

PhysicsBody BallBounce::draw_circle(double x, double y, double r, bool dynamic,
                                    std::shared_ptr<DisplayObject> graphic, int index) {
    BodyDef def;
    def.dynamic = dynamic;
    def.position = {x / world_scale, y / world_scale};
    def.density = 1;
    def.restitution = RESTITUTION;
    const PhysicsBody body = world->add_circle(def, r / world_scale);
    if (!body || !graphic) return body;
    world->set_graphic(body, graphic);
    graphic->set_position(x, y);
    set_size(*graphic, 2 * r, 2 * r);
    if (_scene) {
        // A graphic already in the scene is only moved to its index; one from elsewhere is
        // inserted there. Without an index it goes on top.
        if (graphic->parent() == _scene.get() && index >= 0)
            _scene->set_child_index(graphic.get(), static_cast<size_t>(index));
        else if (index >= 0)
            _scene->add_child_at(graphic, static_cast<size_t>(index));
        else
            _scene->add_child(graphic);
    }
    return body;
}

PhysicsBody BallBounce::draw_box(double x, double y, double w, double h, bool dynamic,
                                 std::shared_ptr<DisplayObject> graphic) {
    BodyDef def;
    def.dynamic = dynamic;
    def.position = {x / world_scale, y / world_scale};
    def.density = 1;
    const PhysicsBody body = world->add_box(def, w / 2 / world_scale, h / 2 / world_scale);
    if (!body || !graphic) return body;
    world->set_graphic(body, graphic);
    graphic->set_position(x, y);
    set_size(*graphic, w, h);
    add_child(graphic);
    return body;
}

// [SECTION] the tick

void BallBounce::update() {
    if (!world) return;
    // Steps due by the clock since the toy started; a tick that finds none moves nothing.
    const long due = static_cast<long>(std::floor((_platform.scheduler().now() - _start) / STEP + 1e-6));
    // Steps beyond the limit are marked as done without being run, so later ticks do not make them
    // up. With 100 due and 10 done, the count jumps to 96 and four steps run.
    if (due - _steps_done > MAX_STEPS_PER_TICK) _steps_done = due - MAX_STEPS_PER_TICK;
    if (due <= _steps_done) return;
    while (_steps_done < due && world) {
        ++_steps_done;
        step_world();
    }
}

void BallBounce::step_world() {
    world->step(STEP, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
    if (!world) return;
    for (const PhysicsBody& b : world->bodies()) {
        auto g = world->graphic(b);
        if (!g) continue;
        const Point p = world->position(b);
        g->set_position(p.x * world_scale, p.y * world_scale);
        g->set_rotation(world->angle(b) * DEGREES_PER_RADIAN);
    }
    world->clear_forces();
}

// [SECTION] the pointer

void BallBounce::set_mouse(Point stage_point) {
    // Bodies live in the scene's coordinates, so the point is converted before scaling. If no
    // local point comes back, the previous position stays.
    const auto local = _scene ? _scene->global_to_local(stage_point) : std::optional<Point>(stage_point);
    if (!local) return;
    mouse_world_x = local->x / world_scale;
    mouse_world_y = local->y / world_scale;
}

PhysicsBody BallBounce::GetBodyAtMouse(bool include_static) {
    if (!world) return {};
    return world->body_at({mouse_world_x, mouse_world_y}, include_static);
}

void BallBounce::on_mouse_down(PointerEvent& e) {
    // A second press while the ball is held is ignored, so there is one joint at a time.
    if (!world || mouseJoint) return;
    set_mouse(e.stage_point());
    const PhysicsBody body = GetBodyAtMouse();
    // A press that misses the ball is left untouched, and the swipe goes on as on other pages.
    if (!body) return;
    // The swipe layer heard this press first, on the page; the ball takes it.
    BasicPage::state().swipe_control->cancel_swipe();
    e.stop_immediate_propagation();
    DragJointDef jd;
    jd.body = body;
    jd.target = {mouse_world_x, mouse_world_y};
    // Scaling the force by mass gives a ball of any size the same greatest acceleration: 0.5 kg
    // allows 250 N, 2 kg allows 1000 N.
    jd.max_force = FORCE_PER_KG * world->mass(body);
    jd.stiffness_hz = JOINT_HZ;
    jd.damping_ratio = JOINT_DAMPING;
    jd.collide_connected = true;
    mouseJoint = world->add_drag_joint(jd);
    if (!mouseJoint) return;
    // A ball that has come to rest may be asleep in the engine and would not follow the joint
    // until woken.
    world->wake(body);
    _move = _platform.stage().add_event_listener(
        pointer::MOVE, [this](Event& m) { update_mouse(static_cast<PointerEvent&>(m)); });
    // A release stopped above the stage never reaches the listener there; this hears it anyway.
    _release_notice = _platform.input().on_pointer_up([this](const PointerEvent&) { on_mouse_up(); });
    _platform.trace().emit("ball_grab", {{"x", two_decimals(mouse_world_x * world_scale)},
                                         {"y", two_decimals(mouse_world_y * world_scale)}});
}

void BallBounce::update_mouse(const PointerEvent& e) {
    if (!world || !mouseJoint) return;
    set_mouse(e.stage_point());
    // This only moves the joint's target; the ball itself moves in the next step_world().
    world->set_target(mouseJoint, {mouse_world_x, mouse_world_y});
}

// One release can arrive twice, from the stage and from the input's notice. The first call empties
// mouseJoint and the second returns, so ball_release is traced once.
void BallBounce::on_mouse_up() {
    if (!world || !mouseJoint) return;
    release_joint();
    if (!_ball) return;
    // Speeds are traced in pixels per second: 2 m/s becomes 60.
    const Point p = world->position(_ball), v = world->linear_velocity(_ball);
    _platform.trace().emit("ball_release", {{"x", two_decimals(p.x * world_scale)},
                                            {"y", two_decimals(p.y * world_scale)},
                                            {"vx", two_decimals(v.x * world_scale)},
                                            {"vy", two_decimals(v.y * world_scale)}});
}

// cleanUp() calls this with or without a held ball; with none, only the two connections are cut.
void BallBounce::release_joint() {
    _move.disconnect();
    _release_notice.disconnect();
    if (world && mouseJoint) world->remove_joint(mouseJoint);
    mouseJoint = {};
}

// [SECTION] clean-up

void BallBounce::cleanUp() {
    BasicPage::cleanUp();
    _tick.disconnect();
    _press.disconnect();
    _release.disconnect();
    // A held joint goes before the bodies, and is forgotten.
    release_joint();
    _contacts.disconnect();
    if (world) {
        world->clear_forces();
        world->remove_all();
    }
    // The world object is kept but has no bodies, so the handle must be emptied too; has_toy() is
    // false from here on.
    _ball = {};
    // The listener exists only if create_physics() found the scene, the layer and the ball.
    if (ballContactListener) ballContactListener->cleanUp();
}

}  // namespace llyfr::book
