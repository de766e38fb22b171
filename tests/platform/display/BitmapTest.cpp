/*
 * Packs bitmaps on a stage and checks that nothing a viewer or caller can observe changes, apart
 * from the memory used. The tests render the stage to an image or through a ScreenRenderer, pack,
 * then render again and compare pixels, bounds and hits. Both a draw that reaches a packed bitmap
 * and a call to image() unpack it, so the order of checks matters: packed() has to be read before
 * either happens.
 */
#include <gtest/gtest.h>

#include "Pictures.hpp"
#include "platform/display/Bitmap.hpp"
#include "platform/display/Stage.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/render/ScreenRenderer.hpp"

using namespace llyfr;

namespace {

Image screen_of(const Stage& stage) {
    Image out(stage.stage_width(), stage.stage_height());
    Renderer::render_screen(stage, out, Color::white());
    return out;
}

struct Hits {
    Rect bounds;
    bool inside, outside;
    bool operator==(const Hits&) const = default;
};

// Both points are stage coordinates taken from the bitmap's position. For the one turned by 12
// degrees, (-5, 20) maps back to a local x of about -0.5, so it falls just past the left edge.
Hits hits_of(const Bitmap& b) {
    return {b.bounds(b.stage()), b.hit_test_point({b.x() + 20, b.y() + 20}),
            b.hit_test_point({b.x() - 5, b.y() + 20})};
}

}  // namespace

TEST(Bitmap, PackedDrawsTheSamePixelsAndKeepsItsPlace) {
    Stage stage;
    // Turned, scaled and on part pixels, so the filter samples the picture, and one beside
    // the screen.
    auto shown = std::make_shared<Bitmap>(std::make_shared<Image>(test::gradient_picture(300, 200)));
    shown->set_position(100.5, 40.25);
    shown->set_scale(1.5);
    shown->set_rotation(12);
    auto beside = std::make_shared<Bitmap>(std::make_shared<Image>(test::gradient_picture(300, 200)));
    // At x -400 a picture 300 wide ends at -100, wholly left of the screen.
    beside->set_position(-400, 100);
    stage.add_child(shown);
    stage.add_child(beside);
    const Image before = screen_of(stage);
    const Hits shown_hits = hits_of(*shown), beside_hits = hits_of(*beside);

    shown->pack();
    beside->pack();
    EXPECT_TRUE(shown->packed());
    EXPECT_LT(shown->packed_bytes(), 300u * 200 * 4);
    EXPECT_EQ(hits_of(*shown), shown_hits);
    EXPECT_EQ(hits_of(*beside), beside_hits);

    EXPECT_TRUE(screen_of(stage) == before) << "the same pixels from packed bitmaps";
    EXPECT_FALSE(shown->packed()) << "unpacked by the draw that showed it";
    EXPECT_TRUE(beside->packed()) << "a draw that does not reach it leaves it packed";
    EXPECT_TRUE(screen_of(stage) == before);
}

TEST(Bitmap, TheScreenRepaintsAPackedBitmapWhereItComesIntoView) {
    Stage stage;
    auto preview = std::make_shared<Bitmap>(std::make_shared<Image>(test::gradient_picture(300, 200)));
    preview->set_position(-300, 100);
    stage.add_child(preview);
    Image screen(1024, 768);
    ScreenRenderer renderer(stage);
    // This first render gives the renderer a painted state, so the next one can report whether
    // anything changed.
    renderer.render(PixelTarget::of(screen), Matrix{});

    preview->pack();
    EXPECT_FALSE(renderer.render(PixelTarget::of(screen), Matrix{}).painted()) << "packing shows no change";
    // The picture now spans x -100 to 200 and y 100 to 300, so screen pixel (150, 150) shows its
    // pixel (250, 50), well past the clear left quarter.
    preview->set_x(-100);
    EXPECT_TRUE(renderer.render(PixelTarget::of(screen), Matrix{}).painted());
    Image full(1024, 768);
    Renderer::ScreenOptions o;
    o.screen = true;
    Renderer::render_screen(stage, PixelTarget::of(full), Color::white(), Matrix{}, o);
    EXPECT_TRUE(screen == full);
    EXPECT_NE(screen.pixel(150, 150), 0xFFFFFFFFu) << "the picture shows";
}

TEST(Bitmap, PackingAgainKeepsChangesAndANewImageEndsIt) {
    const Image picture = test::gradient_picture(64, 48);
    Bitmap b(std::make_shared<Image>(picture));
    b.pack();
    ASSERT_TRUE(b.packed());
    EXPECT_EQ(*b.image(), picture) << "image() unpacks";
    EXPECT_FALSE(b.packed());
    b.pack();
    EXPECT_EQ(*b.image(), picture) << "unchanged, packed again";

    b.image()->set_pixel(3, 4, 0xFF123456u);
    b.image()->touch();
    b.pack();
    EXPECT_EQ(b.image()->pixel(3, 4), 0xFF123456u) << "a change is packed with the rest";

    // The image() call just above unpacked the bitmap, so it is packed once more for set_image to
    // replace packed content.
    b.pack();
    b.set_image(std::make_shared<Image>(10, 5));
    EXPECT_FALSE(b.packed());
    EXPECT_EQ(b.packed_bytes(), 0u);
    EXPECT_EQ(b.content_bounds(), (Rect{0, 0, 10, 5}));
    b.pack();
    b.dispose();
    EXPECT_FALSE(b.packed());
    EXPECT_TRUE(b.content_bounds().empty());
    EXPECT_FALSE(b.image());
}
