#include <gtest/gtest.h>

#include "platform/Platform.hpp"
#include "platform/display/Bitmap.hpp"
#include "platform/display/Container.hpp"
#include "platform/display/Shape.hpp"
#include "platform/render/Renderer.hpp"

using namespace llyfr;

namespace {

struct Rgba {
    int r, g, b, a;
};

// Premultiplied channels of one pixel, 0..255.
Rgba at(const Image& img, int x, int y) {
    uint32_t p = img.pixel(x, y);
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF), int(p >> 24)};
}

void expect_near(const Image& img, int x, int y, Rgba want, int tol = 1) {
    Rgba got = at(img, x, y);
    EXPECT_NEAR(got.r, want.r, tol) << "red at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, tol) << "green at " << x << "," << y;
    EXPECT_NEAR(got.b, want.b, tol) << "blue at " << x << "," << y;
    EXPECT_NEAR(got.a, want.a, tol) << "alpha at " << x << "," << y;
}

std::shared_ptr<Shape> rect(double x, double y, double w, double h, Color c) {
    auto s = std::make_shared<Shape>();
    s->begin_fill(c);
    s->draw_rect(x, y, w, h);
    s->end_fill();
    return s;
}

constexpr Rgba WHITE{255, 255, 255, 255};
constexpr Rgba CLEAR{0, 0, 0, 0};

}  // namespace

TEST(Renderer, RotatedScaledHalfTransparentRectangle) {
    auto root = std::make_shared<Container>();
    // 10 x 20 turned a quarter and doubled: covers x 10..50, y 50..70.
    auto r = rect(0, 0, 10, 20, Color::rgb(0xFF0000));
    r->set_position(50, 50);
    r->set_rotation(90);
    r->set_scale(2);
    r->set_alpha(0.5);
    root->add_child(r);
    auto img = Renderer::snapshot(*root, 64, 80, Color::transparent());

    expect_near(*img, 10, 50, {128, 0, 0, 128});
    expect_near(*img, 49, 69, {128, 0, 0, 128});
    for (auto [x, y] : {std::pair{9, 60}, {50, 60}, {30, 49}, {30, 70}}) expect_near(*img, x, y, CLEAR);
}

TEST(Renderer, ContainerAlphaIsGroupOpacityAndNests) {
    auto root = std::make_shared<Container>();
    auto outer = std::make_shared<Container>();
    outer->set_alpha(0.5);
    // Two overlapping opaque squares: the overlap must not come out darker.
    outer->add_child(rect(0, 0, 20, 20, Color::black()));
    outer->add_child(rect(10, 0, 20, 20, Color::black()));
    auto inner = std::make_shared<Container>();
    inner->set_alpha(0.5);
    inner->add_child(rect(0, 30, 20, 20, Color::black()));
    outer->add_child(inner);
    root->add_child(outer);
    auto img = Renderer::snapshot(*root, 40, 60);

    expect_near(*img, 5, 5, {128, 128, 128, 255});
    expect_near(*img, 15, 5, {128, 128, 128, 255});  // overlap
    expect_near(*img, 25, 5, {128, 128, 128, 255});
    expect_near(*img, 5, 40, {191, 191, 191, 255});  // 0.5 x 0.5
    expect_near(*img, 35, 5, WHITE);
}

TEST(Renderer, HiddenObjectsAndMasksAreNotDrawn) {
    auto root = std::make_shared<Container>();
    auto hidden = rect(0, 0, 10, 10, Color::black());
    hidden->set_visible(false);
    auto faded = rect(10, 0, 10, 10, Color::black());
    faded->set_alpha(0);
    auto mask = rect(20, 0, 10, 10, Color::black());
    auto user = std::make_shared<Container>();
    user->set_mask(mask);
    root->add_child(hidden);
    root->add_child(faded);
    root->add_child(mask);
    root->add_child(user);
    auto img = Renderer::snapshot(*root, 30, 10);
    for (int x : {5, 15, 25}) expect_near(*img, x, 5, WHITE, 0);
}

TEST(Renderer, MaskLimitsDrawingByItsAlpha) {
    // A green field masked by a square in the tree (opaque on the left, half alpha on the
    // right); a second field masked by a square outside the tree, placed as its sibling.
    auto root = std::make_shared<Container>();
    auto field = std::make_shared<Container>();
    field->add_child(rect(0, 0, 100, 40, Color::rgb(0x00FF00)));
    auto mask = std::make_shared<Container>();
    mask->add_child(rect(10, 10, 20, 20, Color::black()));
    mask->add_child(rect(30, 10, 20, 20, Color::rgb(0, 0.5)));
    mask->set_x(5);
    root->add_child(field);
    root->add_child(mask);
    field->set_mask(mask);

    auto loose_field = rect(0, 50, 100, 40, Color::rgb(0x0000FF));
    auto loose_mask = rect(0, 0, 10, 10, Color::black());
    loose_mask->set_position(60, 60);
    loose_field->set_mask(loose_mask);
    root->add_child(loose_field);

    auto img = Renderer::snapshot(*root, 100, 90, Color::transparent());
    expect_near(*img, 20, 20, {0, 255, 0, 255});  // mask at x + 5: 15..35 opaque
    expect_near(*img, 40, 20, {0, 128, 0, 128});  // 35..55 half
    expect_near(*img, 10, 20, CLEAR);
    expect_near(*img, 60, 20, CLEAR);
    expect_near(*img, 65, 65, {0, 0, 255, 255});
    expect_near(*img, 55, 65, CLEAR);
    expect_near(*img, 75, 65, CLEAR);
}

TEST(Renderer, EmptyMaskShowsNothing) {
    auto root = std::make_shared<Container>();
    auto field = rect(0, 0, 10, 10, Color::black());
    field->set_mask(std::make_shared<Container>());
    root->add_child(field);
    auto img = Renderer::snapshot(*root, 10, 10);
    expect_near(*img, 5, 5, WHITE, 0);
}

TEST(Renderer, MaskThatHoldsItsUserDoesNotRecurse) {
    // The mask's drawing contains the masked object itself: nothing to show there, and
    // neither drawing nor hit tests may go round for ever.
    Platform p;
    auto holder = std::make_shared<Container>();
    auto inner = std::make_shared<Container>();
    inner->add_child(rect(0, 0, 10, 10, Color::black()));
    holder->add_child(inner);
    holder->add_child(rect(20, 0, 10, 10, Color::black()));
    p.stage().add_child(holder);
    inner->set_mask(holder);
    auto img = Renderer::snapshot(p.stage(), 30, 10);
    expect_near(*img, 25, 5, WHITE, 0);  // the mask itself is not drawn
    EXPECT_FALSE(inner->hit_test_point({5, 5}));
    EXPECT_EQ(p.input().object_under({5, 5}), nullptr);
    inner->set_mask(nullptr);  // the two hold each other
}

TEST(Renderer, SnapshotIgnoresRootTransformAndCutsNegativeContent) {
    auto root = std::make_shared<Container>();
    root->add_child(rect(-10, -10, 20, 20, Color::rgb(0xFF0000)));
    root->set_position(300, 200);
    root->set_scale(3);
    root->set_alpha(0.2);
    root->set_visible(false);
    auto img = Renderer::snapshot(*root, 20, 20);
    ASSERT_EQ(img->width(), 20);
    expect_near(*img, 0, 0, {255, 0, 0, 255}, 0);
    expect_near(*img, 9, 9, {255, 0, 0, 255}, 0);
    expect_near(*img, 10, 5, WHITE, 0);
    expect_near(*img, 5, 10, WHITE, 0);
}

TEST(Renderer, SnapshotSidesAreClamped) {
    Container root;
    EXPECT_TRUE(Renderer::snapshot(root, -5, 10)->empty());
    auto big = Renderer::snapshot(root, Image::MAX_SIDE + 1, 1);
    EXPECT_EQ(big->width(), Image::MAX_SIDE);
}

TEST(Renderer, DrawIntoAnExistingImageAtAnOffset) {
    // A page of width 10 with previews of its neighbours at -10 and +10, drawn into a picture
    // of twice its width: at 0 it shows the page and its right preview, at +10 the left
    // preview and the page.
    auto page = std::make_shared<Container>();
    page->add_child(rect(0, 0, 10, 10, Color::rgb(0x00FF00)));
    auto left = rect(0, 0, 10, 10, Color::rgb(0xFF0000));
    left->set_x(-10);
    auto right = rect(0, 0, 10, 10, Color::rgb(0x0000FF));
    right->set_x(10);
    page->add_child(left);
    page->add_child(right);
    page->set_x(-4);  // dragged aside: ignored, the page is drawn where asked

    Image slide_right(20, 10, Color::white());
    Renderer::draw_into(slide_right, *page);
    expect_near(slide_right, 5, 5, {0, 255, 0, 255}, 0);
    expect_near(slide_right, 15, 5, {0, 0, 255, 255}, 0);

    Image slide_left(20, 10, Color::white());
    Renderer::draw_into(slide_left, *page, Matrix::translation(10, 0));
    expect_near(slide_left, 5, 5, {255, 0, 0, 255}, 0);
    expect_near(slide_left, 15, 5, {0, 255, 0, 255}, 0);

    // Drawing into a preview buffer keeps what was there outside the drawn picture.
    Image buffer(30, 10, Color::rgb(0x808080));
    Renderer::draw_into(buffer, *rect(0, 0, 10, 10, Color::black()));
    expect_near(buffer, 5, 5, {0, 0, 0, 255}, 0);
    expect_near(buffer, 25, 5, {128, 128, 128, 255}, 0);
}

TEST(Renderer, RoundBrushDotIsTwentyPixelsAcross) {
    auto root = std::make_shared<Container>();
    auto pen = std::make_shared<Shape>();
    pen->line_style(20, Color::black(), LineCap::Round, LineJoin::Round);
    pen->move_to(49, 49);
    pen->line_to(50, 50);
    root->add_child(pen);
    auto img = Renderer::snapshot(*root, 100, 100);
    expect_near(*img, 50, 50, {0, 0, 0, 255}, 0);
    expect_near(*img, 50, 41, {0, 0, 0, 255}, 8);  // 9 px above the end
    expect_near(*img, 50, 61, WHITE, 0);           // 11 px below
    expect_near(*img, 61, 50, WHITE, 0);
    expect_near(*img, 36, 36, WHITE, 0);  // beyond the round cap, where a square cap would paint
}

TEST(Renderer, LineCapsAndJoinsDiffer) {
    // A right angle with butt caps and a miter join fills the outer corner; round does not.
    auto draw = [](LineCap cap, LineJoin join) {
        auto root = std::make_shared<Container>();
        auto s = std::make_shared<Shape>();
        s->line_style(10, Color::black(), cap, join);
        s->move_to(10, 40);
        s->line_to(10, 10);
        s->line_to(40, 10);
        root->add_child(s);
        return Renderer::snapshot(*root, 50, 50);
    };
    auto miter = draw(LineCap::Butt, LineJoin::Miter);
    auto round = draw(LineCap::Round, LineJoin::Round);
    expect_near(*miter, 5, 5, {0, 0, 0, 255}, 0);
    expect_near(*round, 5, 5, WHITE, 0);
    expect_near(*miter, 10, 43, WHITE, 0);  // butt: nothing past the end
    expect_near(*round, 10, 43, {0, 0, 0, 255}, 0);
}

TEST(Renderer, BitmapsAreDrawnSmoothedWhenScaled) {
    auto pixels = std::make_shared<Image>(2, 1, Color::black());
    pixels->set_pixel(1, 0, Image::premultiplied(Color::white()));
    auto root = std::make_shared<Container>();
    auto bmp = std::make_shared<Bitmap>(pixels);
    bmp->set_scale_x(10);
    root->add_child(bmp);
    auto img = Renderer::snapshot(*root, 20, 1);
    expect_near(*img, 0, 0, {0, 0, 0, 255}, 0);
    expect_near(*img, 19, 0, WHITE, 0);
    Rgba mid = at(*img, 10, 0);
    EXPECT_GT(mid.r, 40);  // blended, not a hard step
    EXPECT_LT(mid.r, 215);
}

TEST(Renderer, ScreenUsesTheRootTransformAndBackground) {
    Container root;
    root.add_child(rect(0, 0, 10, 10, Color::black()));
    root.set_position(5, 0);
    Image screen(40, 10);
    Renderer::render_screen(root, screen, Color::rgb(0x102030), Matrix::scaling(2, 1));
    expect_near(screen, 2, 5, {0x10, 0x20, 0x30, 255}, 0);
    expect_near(screen, 12, 5, {0, 0, 0, 255}, 0);  // (5 + 1) x 2
    expect_near(screen, 31, 5, {0x10, 0x20, 0x30, 255}, 0);
    root.set_visible(false);
    Renderer::render_screen(root, screen, Color::white());
    expect_near(screen, 12, 5, WHITE, 0);
}

// A cut-out keeps the content under the shape, placed by its matrix, and nothing elsewhere.
TEST(Renderer, CutOutKeepsTheContentWhereTheShapeDraws) {
    // Four coloured quarters of a 100 x 100 picture.
    auto picture = std::make_shared<Container>();
    const uint32_t quarters[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
    for (int i = 0; i < 4; ++i)
        picture->add_child(rect(50.0 * (i % 2), 50.0 * (i / 2), 50, 50, Color::rgb(quarters[i])));
    Image whole(100, 100);
    Renderer::draw_into(whole, *picture);

    // A disc of radius 20 round (25, 25), hidden: an outline cuts whether it shows or not.
    auto disc = std::make_shared<Shape>();
    disc->begin_fill(Color::black());
    disc->draw_circle(25, 25, 20);
    disc->end_fill();
    disc->set_visible(false);
    // The piece whose corner lies at (30, 20) of the picture.
    auto piece = Renderer::cut_out(*picture, Matrix::translation(-30, -20), *disc, {}, 50, 50);
    ASSERT_EQ(piece->width(), 50);
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 50; ++x) {
            double d = std::hypot(x + 0.5 - 25, y + 0.5 - 25);
            if (d < 19) {
                Rgba want = at(whole, x + 30, y + 20);
                expect_near(*piece, x, y, want);
            } else if (d > 21) {
                expect_near(*piece, x, y, CLEAR, 0);
            }
        }
    }

    // A half-transparent shape keeps half the content.
    auto veil = rect(0, 0, 10, 10, Color::rgb(0x000000, 0.5));
    auto half = Renderer::cut_out(*picture, {}, *veil, {}, 10, 10);
    expect_near(*half, 5, 5, {128, 0, 0, 128});
}
