/*
 * Places shapes and bitmaps in nested clips on a stage and checks coordinates, bounds and hit
 * tests against values worked out by hand. Points go from an object's own space through its
 * parents' transforms to the stage, and hit tests take stage points back the other way. Visibility
 * and masks, on the object or on a parent, then decide whether a point that lies on the shape
 * counts as a hit.
 */
#include <gtest/gtest.h>

#include "platform/display/Bitmap.hpp"
#include "platform/display/Clip.hpp"
#include "platform/display/DisplayObject.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Stage.hpp"

using namespace llyfr;

namespace {
// The square's origin is its top left corner, so a mirror or a scale moves it about that corner
// and not its middle.
std::shared_ptr<Shape> square(double size = 100) {
    auto s = std::make_shared<Shape>();
    s->begin_fill(Color::rgb(0xFF0000));
    s->draw_rect(0, 0, size, size);
    s->end_fill();
    return s;
}
void expect_near(Point a, Point b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}
}  // namespace

TEST(DisplayObject, LocalAndGlobalCoordinatesThroughNestedTransforms) {
    Stage stage;
    auto outer = std::make_shared<Clip>();
    auto inner = std::make_shared<Clip>();
    stage.add_child(outer);
    outer->add_child(inner);
    outer->set_position(100, 50);
    outer->set_rotation(90);
    inner->set_position(10, 0);
    inner->set_scale(2);
    // Inner doubles (5, 0) to (10, 0) and adds its position, giving (20, 0). Outer turns that by
    // 90 degrees to (0, 20) and adds (100, 50), giving (100, 70).
    expect_near(inner->local_to_global({5, 0}), {100, 50 + 10 + 10});
    auto back = inner->global_to_local({100, 70});
    ASSERT_TRUE(back);
    expect_near(*back, {5, 0});
    // A zero scale puts all local points in one place, so there is no way back and the result is
    // empty.
    inner->set_scale(0);
    EXPECT_FALSE(inner->global_to_local({0, 0}));
}

TEST(DisplayObject, BoundsInParentAndOtherSpaces) {
    Stage stage;
    auto holder = std::make_shared<Clip>();
    stage.add_child(holder);
    auto s = square(100);
    holder->add_child(s);
    s->set_position(10, 20);
    s->set_scale_x(-1);  // mirrored: spans x -90..10
    Rect b = s->bounds();
    EXPECT_NEAR(b.x, -90, 1e-9);
    EXPECT_NEAR(b.width, 100, 1e-9);
    holder->set_scale(0.5);
    // Measured on the stage, the holder's half scale applies too: -90 becomes -45 and a height of
    // 100 becomes 50.
    Rect g = s->bounds(&stage);
    EXPECT_NEAR(g.x, -45, 1e-9);
    EXPECT_NEAR(g.height, 50, 1e-9);
    EXPECT_NEAR(holder->width(), 50, 1e-9);
}

TEST(DisplayObject, HitTestsFollowTheShapeThroughTransforms) {
    Stage stage;
    auto holder = std::make_shared<Clip>();
    stage.add_child(holder);
    auto tri = std::make_shared<Shape>();
    tri->begin_fill(Color::rgb(0x00FF00, 0.01));  // nearly transparent still hits
    tri->move_to(0, 0);
    tri->line_to(100, 0);
    tri->line_to(0, 100);
    tri->end_fill();
    holder->add_child(tri);

    // The triangle covers local points with x + y up to 100. The scaled miss (150, 150) maps back
    // to (75, 50), a sum of 125 and so outside, while its hit (20, 250) maps to about (10, 83).
    struct Case {
        const char* what;
        double x, y, sx, sy, rot;
        Point hit, miss;
    } cases[] = {
        {"plain", 0, 0, 1, 1, 0, {10, 10}, {80, 80}},
        {"moved", 200, 100, 1, 1, 0, {210, 110}, {210, 195}},
        {"scaled", 0, 0, 2, 3, 0, {20, 250}, {150, 150}},
        {"rotated 90", 100, 0, 1, 1, 90, {90, 10}, {110, 10}},
        {"mirrored", 100, 0, -1, 1, 0, {90, 10}, {110, 10}},
        {"flipped both", 100, 100, -1, -1, 0, {90, 90}, {20, 20}},
    };
    for (auto& k : cases) {
        // One triangle serves all cases, so position, both scales and rotation are set every time
        // and nothing carries over.
        tri->set_position(k.x, k.y);
        tri->set_scale_x(k.sx);
        tri->set_scale_y(k.sy);
        tri->set_rotation(k.rot);
        EXPECT_TRUE(tri->hit_test_point(k.hit)) << k.what;
        EXPECT_FALSE(tri->hit_test_point(k.miss)) << k.what;
        // A bounding-box test takes the whole rectangle.
        EXPECT_TRUE(tri->hit_test_point(k.hit, false)) << k.what;
    }
}

TEST(DisplayObject, HiddenParentsMasksAndEmptyMasksStopHits) {
    Stage stage;
    auto holder = std::make_shared<Clip>();
    stage.add_child(holder);
    auto s = square(100);
    holder->add_child(s);
    EXPECT_TRUE(s->hit_test_point({50, 50}));

    holder->set_visible(false);
    EXPECT_FALSE(s->hit_test_point({50, 50}));
    holder->set_visible(true);

    // A mask (in the tree) lets hits through only where it draws.
    auto mask = std::make_shared<Shape>();
    mask->begin_fill(Color::black());
    mask->draw_circle(0, 0, 30);
    mask->end_fill();
    holder->add_child(mask);
    s->set_mask(mask);
    EXPECT_TRUE(s->hit_test_point({10, 10}));
    EXPECT_FALSE(s->hit_test_point({80, 80}));
    EXPECT_FALSE(mask->hit_test_point({10, 10})) << "a mask is not hit itself";
    // The mask's circle has a radius of 30. Moving it brings (80, 80) inside without setting the
    // mask again.
    mask->set_position(80, 80);
    EXPECT_TRUE(s->hit_test_point({80, 80}));

    // A mask on a container limits everything inside.
    s->set_mask(nullptr);
    auto empty = std::make_shared<Shape>();
    // A shape with nothing drawn lets nothing through. The square's own mask was cleared first, so
    // the container's mask alone causes both misses.
    holder->set_mask(empty);
    EXPECT_FALSE(s->hit_test_point({50, 50}));
    EXPECT_FALSE(holder->hit_test_point({50, 50}));
}

TEST(DisplayObject, BitmapsHitOverTheirWholeRectangle) {
    Stage stage;
    // The image is fully transparent, which shows that pixels do not matter: the bitmap hits
    // across x 10 to 50 and y 10 to 30.
    auto img = std::make_shared<Image>(40, 20, Color::transparent());
    auto bmp = std::make_shared<Bitmap>(img);
    stage.add_child(bmp);
    bmp->set_position(10, 10);
    EXPECT_TRUE(bmp->hit_test_point({11, 11}));
    EXPECT_TRUE(bmp->hit_test_point({49, 29}));
    EXPECT_FALSE(bmp->hit_test_point({51, 20}));
}
