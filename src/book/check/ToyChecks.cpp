/*
 * Checks the bundles of two toy pages and reports through the PageTypeCheck passed in. Both checks
 * ask for their sounds first, return unless the page is the first of its kind and has a root, and
 * then look up named children of `scene`; without a scene they stop, since everything else hangs
 * from it. The plate check only looks at parts and frame counts. The ball check also builds a
 * physics world from the bundle and lets the ball fall, so it can judge where the ball ends up.
 */
#include "book/check/ToyChecks.hpp"

#include <cmath>
#include <sstream>

#include "book/check/CheckMessage.hpp"
#include "platform/display/Clip.hpp"
#include "platform/physics/PhysicsWorld.hpp"

namespace llyfr::book {

namespace {

// Rounds to a tenth for messages: 12.36 becomes "12.4" and 512.04 becomes "512", as the stream
// drops trailing zeros.
std::string pixels(double v) {
    std::ostringstream s;
    s << std::round(v * 10) / 10;
    return s.str();
}

// The comparison is exact, so an offset of 0.01 fails. Whole turns count as unturned: 360 and -720
// pass, 180 does not.
bool at_origin_unscaled(const DisplayObject& o) {
    return o.x() == 0 && o.y() == 0 && o.scale_x() == 1 && o.scale_y() == 1 &&
           std::fmod(o.rotation(), 360.0) == 0;
}

// The ball page's world, as the page makes it: 30 px to the metre, 15 m/s² downwards, steps of
// 1/30 s with 10 and 10 iterations, a ball of density 1 and restitution 0.7.
constexpr double SCALE = 30;

}  // namespace

void check_ball_page(PageTypeCheck& t) {
    t.require_sound("3_bounce_1_sfx", "a bounce");
    t.require_sound("3_bounce_2_sfx", "a bounce");
    if (!t.first_on_page() || !t.root()) return;
    const Clip& root = *t.root();
    DisplayObject* s = root.child_by_name("scene");
    const Container* scene = s ? s->as_container() : nullptr;
    if (!scene) {
        t.bundle_error("the bundle has no " + quote("scene") +
                       " (the ball and its boxes); the page has no ball");
        return;
    }
    // Not a reason to stop: the checks below go on and read positions as if the scene lay at the
    // origin.
    if (!at_origin_unscaled(*scene))
        t.bundle_error(quote("scene") +
                       " must lie at the page's origin, unscaled and unturned (the ball follows "
                       "the finger in page coordinates)");
    DisplayObject* l = scene->child_by_name("physics_layer");
    const Container* layer = l ? l->as_container() : nullptr;
    DisplayObject* ball = scene->child_by_name("ball_mc");
    // Both parts are tested before returning, so a bundle that lacks both is told so in one run.
    if (!layer)
        t.bundle_error(quote("scene") + " has no container " + quote("physics_layer") +
                       "; the page has no ball");
    if (!ball) t.bundle_error(quote("scene") + " has no " + quote("ball_mc") + "; the page has no ball");
    if (!layer || !ball) return;
    if (!at_origin_unscaled(*layer))
        t.bundle_error(quote("scene.physics_layer") +
                       " must lie at the scene's origin, unscaled and unturned "
                       "(its children's places are the boxes')");

    PhysicsWorld world({0, 15});
    struct Box {
        std::string name;
        Rect r;
    };
    std::vector<Box> boxes;
    for (auto& child : layer->children()) {
        const double w = child->width(), h = child->height();
        const std::string where = quote("scene.physics_layer." + child->name());
        // A box refused here enters neither the world nor `boxes`, just as
        // BallBounce::create_physics leaves it out, so the trial fall meets the same boxes as the
        // page.
        if (!std::isfinite(child->x()) || !std::isfinite(child->y()) || !std::isfinite(w) ||
            !std::isfinite(h) || !(w > 0) || !(h > 0)) {
            t.bundle_error(where + " has no finite, non-zero size and place; it makes no box");
            continue;
        }
        BodyDef def;
        def.dynamic = false;
        def.position = {child->x() / SCALE, child->y() / SCALE};
        // The engine takes half sizes in metres: a box 120 px wide is passed as 120 / 2 / 30 = 2.
        world.add_box(def, w / 2 / SCALE, h / 2 / SCALE);
        // A child's position is its box's centre, so the rectangle starts half a size back: x 100
        // and width 40 span 80 to 120. This copy stays in pixels for the overlap test.
        boxes.push_back({child->name(), {child->x() - w / 2, child->y() - h / 2, w, h}});
    }
    const double bw = ball->width();
    if (!std::isfinite(bw) || !(bw > 0) || !std::isfinite(ball->x()) || !std::isfinite(ball->y())) {
        t.bundle_error(quote("scene.ball_mc") +
                       " has no finite, non-zero width and place; the page has no ball");
        return;
    }
    // The radius comes from the width alone; the ball's height plays no part.
    const double r = bw / 2;
    for (auto& b : boxes) {
        // Clamping the ball's centre to the box gives the box's nearest point. With the centre at
        // (100, 100), radius 20 and a box whose right edge is at 85 beside it, that point is (85,
        // 100), 15 away, so it warns. At exactly 20 the two only touch and there is no warning. A
        // centre inside the box gives distance 0.
        const double nx = std::clamp(ball->x(), b.r.left(), b.r.right());
        const double ny = std::clamp(ball->y(), b.r.top(), b.r.bottom());
        if (std::hypot(ball->x() - nx, ball->y() - ny) < r)
            t.bundle_warn(quote("scene.ball_mc") + " starts inside the box " +
                          quote("physics_layer." + b.name) + "; the engine pushes it out at once");
    }
    BodyDef def;
    def.position = {ball->x() / SCALE, ball->y() / SCALE};
    def.restitution = 0.7;
    const PhysicsBody body = world.add_circle(def, r / SCALE);
    // 300 steps of 1/30 s make the ten seconds of the message. Step length and iterations must
    // stay equal to BallBounce's constants, or this fall would differ from the one on the page.
    for (int i = 0; i < 300; ++i) world.step(1.0 / 30, 10, 10);
    const Point at = world.position(body);
    const double x = at.x * SCALE, y = at.y * SCALE;
    // Only the centre is tested, against a 1024 x 768 display, so a ball still partly in view can
    // be reported. Written as a negation, the test also catches NaN, which fails every comparison.
    if (!(x >= 0 && x <= 1024 && y >= 0 && y <= 768))
        t.bundle_warn(quote("scene.ball_mc") + " falls for ten seconds to (" + pixels(x) + ", " + pixels(y) +
                      "), off the display: the boxes do not hold it");
}

void check_plate_page(PageTypeCheck& t) {
    static const char* const SOUNDS[] = {"peas_sfx", "carrots_sfx", "spinach_sfx", "cauliflower_sfx"};
    for (const char* sound : SOUNDS) t.require_sound(sound, "a vegetable's name");
    if (!t.first_on_page() || !t.root()) return;
    const Clip& root = *t.root();
    DisplayObject* s = root.child_by_name("scene");
    const Container* scene = s ? s->as_container() : nullptr;
    if (!scene) {
        t.bundle_error("the bundle has no " + quote("scene") + " (the bowls and plates)");
        return;
    }
    if (!at_origin_unscaled(*scene))
        t.bundle_error(quote("scene") +
                       " must lie at the page's origin, unscaled and unturned (the portions "
                       "follow the finger in page coordinates)");
    // These spellings are looked up literally in the bundle; changing one here makes bundles that
    // use it fail.
    static const char* const BOWLS[] = {"pea_bowl", "carrot_bowl", "lettice_bowl", "brocolli_bowl"};
    static const char* const PORTIONS[] = {"peas_mouse", "carrot_mouse", "lettice_mouse", "brocolli_mouse"};
    static const char* const SERVED[] = {"peas", "carrot", "lettice", "brocolli"};
    for (const char* name : BOWLS) {
        auto* bowl = dynamic_cast<Clip*>(scene->child_by_name(name));
        if (!bowl) {
            t.bundle_error(quote("scene") + " has no bowl " + quote(name) +
                           " (a clip); that vegetable is left out");
        } else if (bowl->total_frames() < 2) {
            t.bundle_error(quote("scene." + std::string(name)) +
                           " has 1 frame; a bowl needs two or more (full, "
                           "then one fewer portion a frame)");
        } else if (bowl->total_frames() < 5) {
            // The first frame is the full bowl, so n frames hold n - 1 portions: three frames
            // serve two plates, and five are the fewest that serve all four.
            t.bundle_warn(quote("scene." + std::string(name)) + " has " +
                          std::to_string(bowl->total_frames()) +
                          " frames: " + std::to_string(bowl->total_frames() - 1) +
                          " portions, so the four plates cannot all be served");
        }
    }
    for (const char* name : PORTIONS)
        if (!scene->child_by_name(name))
            t.bundle_error(quote("scene") + " has no carried portion " + quote(name) +
                           "; that vegetable is left out");
    for (int p = 1; p <= 4; ++p) {
        const std::string name = "plate_" + std::to_string(p);
        DisplayObject* o = scene->child_by_name(name);
        const Container* plate = o ? o->as_container() : nullptr;
        // A missing plate gives one error and is skipped, instead of four more for the servings it
        // would hold; the other plates are still checked.
        if (!plate) {
            t.bundle_error(quote("scene") + " has no plate " + quote(name) + "; it takes nothing");
            continue;
        }
        for (const char* child : SERVED)
            if (!plate->child_by_name(child))
                t.bundle_error(quote("scene." + name) + " has no " + quote(child) +
                               "; it cannot take that vegetable");
    }
}

}  // namespace llyfr::book
