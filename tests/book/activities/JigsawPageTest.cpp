/*
 * Plays a jigsaw page through simulated touches and checks how its pieces are cut, dealt, dropped,
 * won with and cleaned up. The fixture builds the page's symbol and a scene of picture, cut lines,
 * outlines and border, and the page turns these into pieces when it starts. So a test that changes
 * the artwork does so before start_jigsaw, and one that needs a known deal seeds the random
 * numbers before the start or the restart that deals. Its helpers turn a piece's number into
 * points on the stage and carry the piece there tick by tick. Results are read from the page's
 * state, the traced events, the log and rendered pixels.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "book/activities/GameFixture.hpp"
#include "book/activities/JigsawPage.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/render/SvgDocument.hpp"
#include "platform/render/SvgLeaf.hpp"
#include "support/LogCapture.hpp"

using namespace llyfr;
using namespace llyfr::book;

namespace {

// A rectangle of w x h with its top-left corner at the origin.
std::shared_ptr<Shape> filled(double w, double h, uint32_t rgb = 0x000000) {
    auto s = std::make_shared<Shape>();
    s->begin_fill(Color::rgb(rgb));
    s->draw_rect(0, 0, w, h);
    s->end_fill();
    return s;
}

// One piece to cut. The home is its top-left corner in the page's coordinates, because add_outline
// uses it as the container's position, and w x h is the box around the outline. Tests fill it by
// member order, so {{300, 200}, 100, 80, false, true} is a rectangle with a handle.
struct Outline {
    Point home;
    double w, h;
    bool disc = false;    // a disc inside the box instead of the box
    bool handle = false;  // with a shape_handle sticking out of its bottom edge
};

// The picture: 300 x 240 px of SVG, lying at PICTURE in the page's coordinates.
constexpr Point PICTURE{300, 200};
// The view box equals the size, so one SVG unit is one pixel. The circle and the bar break up the
// background, so a piece cut from the wrong place shows other colours.
const char* const PICTURE_SVG =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="240" viewBox="0 0 300 240">)"
    R"(<rect width="300" height="240" fill="#3366cc"/><circle cx="150" cy="120" r="90" fill="#ffcc00"/>)"
    R"(<rect x="40" y="30" width="60" height="180" fill="#cc3333"/></svg>)";

// Four pieces of 150 x 120 that tile the picture.
std::vector<Outline> quarters() {
    std::vector<Outline> out;
    // The remainder gives the column and the quotient the row: i = 3 lies at (300 + 150, 200 +
    // 120) = (450, 320). Pieces 1 to 4 therefore run left to right, top row first.
    for (int i = 0; i < 4; ++i)
        out.push_back({{PICTURE.x + 150.0 * (i % 2), PICTURE.y + 120.0 * (i / 2)}, 150, 120});
    return out;
}

// A jigsaw made in code: the page's symbol (btn_back at (440, 700), reset_button at (584, 700),
// puzzle_holder and its three layers), and a bundle whose scene holds the picture, cut lines,
// outlines and a border.
struct Jigsaw : test::GameFixture {
    // The scene's parts are members so that a test can take some away, or add outlines, between
    // building the fixture and starting the page.
    std::shared_ptr<Clip> scene = std::make_shared<Clip>();
    std::shared_ptr<Container> picture = std::make_shared<Container>();
    // The leaf in the scene shares this document, so its cache statistics count the draws that the
    // page causes.
    std::shared_ptr<SvgDocument> svg = SvgDocument::parse(std::string_view(PICTURE_SVG), "picture.svg");
    std::shared_ptr<Container> shapes = std::make_shared<Container>();

    // The base class has already set up the platform, the page types and the silent sounds; what
    // remains is this page's symbol and its scene.
    explicit Jigsaw(std::vector<Outline> outlines = quarters(), double fps = 30) : GameFixture(fps) {
        auto holder = std::make_shared<Timeline>();
        for (const char* layer : {"image_holder", "mask_layer", "piece_holder"})
            place(*holder, std::make_shared<test::MadeBy>([] { return std::make_shared<Container>(); }),
                  layer);
        auto page = std::make_shared<Timeline>();
        // Both buttons use this one factory, but its function runs at each create(), so each
        // button gets a clip of its own.
        auto round_button = std::make_shared<test::MadeBy>([] { return test::clip_with_box(1, 80, 80); });
        place(*page, std::make_shared<test::MadeBy>([] { return filled(1024, 768, 0xFDF3DC); }), "");
        place(*page, symbol("PuzzleHolder", holder), "puzzle_holder");
        place(*page, round_button, "btn_back", 440, 700);
        place(*page, round_button, "reset_button", 584, 700);
        platform.symbols().define(JigsawPage::TYPE, symbol(JigsawPage::TYPE, page));

        scene->set_name("scene");
        root->add_child(scene);
        auto leaf = std::make_shared<SvgLeaf>(svg);
        // The offset is on the leaf while the container stays at (0, 0). A render of the container
        // thus lines up with the page: pixel (360, 240) shows the picture's (60, 40).
        leaf->set_frame({PICTURE.x, PICTURE.y, 300, 240});
        picture->add_child(leaf);
        picture->set_name("jigsaw_image");
        scene->add_child(picture);
        auto lines = filled(300, 2, 0x202020);
        // Two pixels high from y = 319, the line straddles the seam between the rows at y = 320.
        lines->set_position(PICTURE.x, PICTURE.y + 119);
        auto lines_clip = std::make_shared<Container>();
        lines_clip->add_child(lines);
        lines_clip->set_name("jigsaw_lines");
        scene->add_child(lines_clip);
        shapes->set_name("jigsaw_shapes");
        scene->add_child(shapes);
        // Outline names count from 1, so index 0 becomes shape_1.
        for (size_t i = 0; i < outlines.size(); ++i) add_outline(static_cast<int>(i) + 1, outlines[i]);
        auto border = std::make_shared<Container>();
        border->add_child(filled(320, 10, 0x6B4620));
        border->set_name("jigsaw_border");
        // Hidden from the start, so that its showing in the tests can only come from the win.
        border->set_visible(false);
        scene->add_child(border);
    }
    // Adds an outline named shape_n. The number is the caller's, which lets a test leave a gap,
    // and the call belongs before the page starts, because that is when the pieces are cut.
    void add_outline(int n, const Outline& o) {
        auto c = std::make_shared<Container>();
        c->set_name("shape_" + std::to_string(n));
        if (o.disc) {
            auto s = std::make_shared<Shape>();
            s->begin_fill(Color::black());
            // The largest circle that fits the box: 120 x 120 gives radius 60 round (60, 60).
            s->draw_circle(o.w / 2, o.h / 2, std::min(o.w, o.h) / 2);
            s->end_fill();
            c->add_child(s);
        } else {
            c->add_child(filled(o.w, o.h));
        }
        if (o.handle) {
            auto handle = std::make_shared<Container>();
            handle->set_name("shape_handle");
            handle->add_child(filled(20, 20, 0xFFFFFF));
            // Centred across the width, with its lower edge level with the outline's: on a 100 x
            // 80 outline the 20 px handle goes to (40, 60).
            handle->set_position(o.w / 2 - 10, o.h - 20);
            c->add_child(handle);
        }
        c->set_position(o.home.x, o.home.y);
        c->set_visible(false);  // outlines are authored hidden
        shapes->add_child(c);
    }
    void start_jigsaw(const std::string& language = "cy") {
        start(JigsawPage::TYPE, "back_page=\"swf/story/story_6\"", language);
    }
    // Valid only once start_jigsaw has made the page. The cast is unchecked and relies on the type
    // name passed there.
    JigsawPage& jigsaw() { return static_cast<JigsawPage&>(*page); }
    // Counts the pieces that were cut, from 1, and not the numbers in the outlines' names. With
    // shape_2 missing, piece 2 is the one cut from shape_3.
    Jigsaw_Piece& piece(int n) { return *jigsaw().state().shape_array[static_cast<size_t>(n - 1)]; }
    Point corner(int n) { return at(piece(n)); }
    // Half the piece's size in from its corner; the point where the tests take hold of a piece.
    Point middle(int n) {
        Point s = jigsaw().piece_size(piece(n));
        return {corner(n).x + s.x / 2, corner(n).y + s.y / 2};
    }
    Point home(int n) { return {double(piece(n).state().theX), double(piece(n).state().theY)}; }

    // Takes piece n by its middle and lets it go with its corner at `corner_to`.
    void drag(int n, Point corner_to) {
        // The finger holds the middle, so the target is shifted by the same half size: to bring
        // the corner of a 150 x 120 piece to (300, 200), the finger goes to (375, 260).
        Point from = middle(n);
        Point s = jigsaw().piece_size(piece(n));
        carry(from, {corner_to.x + s.x / 2, corner_to.y + s.y / 2});
    }
    // Piece numbers start at 1, so 0 leaves none out and ends in the win.
    void place_all_but(int except) {
        for (int n = 1; n <= jigsaw().state().shape_amount; ++n)
            if (n != except) drag(n, home(n));
    }
    bool gliding(int n) { return platform.tweens().is_tweening(&piece(n)); }
    // The whole screen, as the window would show it.
    Image screen() {
        Image img(1024, 768);
        Renderer::render_screen(platform.stage(), img, Color::white());
        return img;
    }
};

// The largest difference in any of the four bytes of two pixels: 0xFF3366CC against 0xFF3367CA
// gives 2. The tests allow 1, which leaves room for rounding but not for a wrong colour.
int channel_gap(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift : {0, 8, 16, 24})
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

}  // namespace

// [SECTION] the cut

TEST(JigsawPage, APieceHoldsThePictureUnderItsOutlineAndNothingElse) {
    // A disc cut from the middle of the picture, and a square with a handle.
    Jigsaw f({{{PICTURE.x + 60, PICTURE.y + 40}, 120, 120, true},
              {{PICTURE.x + 180, PICTURE.y + 20}, 100, 80, false, true}});
    f.start_jigsaw();
    ASSERT_EQ(f.jigsaw().state().shape_amount, 2);
    // The reference is rendered from the picture itself on a page-sized image, so that page
    // coordinates index it directly.
    Image whole(1024, 768);
    Renderer::draw_into(whole, *f.picture);

    const Image& disc = *f.piece(1).image().image();
    ASSERT_EQ(disc.width(), 120);
    ASSERT_EQ(disc.height(), 120);
    int compared = 0;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 120; ++x) {
            // Distance from the pixel's centre to the disc's centre. Pixels between 59 and 61 are
            // left out, as the edge at 60 covers them in part and their value depends on
            // smoothing.
            double d = std::hypot(x + 0.5 - 60, y + 0.5 - 60);
            if (d < 59) {
                // The disc's home is (300 + 60, 200 + 40), so its pixel (x, y) lies at (x + 360, y
                // + 240) on the page.
                ASSERT_LE(channel_gap(disc.pixel(x, y), whole.pixel(x + 360, y + 240)), 1) << x << "," << y;
                ++compared;
            } else if (d > 61) {
                ASSERT_EQ(disc.pixel(x, y), 0u) << x << "," << y;
            }
        }
    }
    // A circle of radius 59 covers about 10,900 pixels; this makes sure the loop really compared
    // them.
    EXPECT_GT(compared, 10000);

    // The handle is part of the piece: it is held above the cut, where it lay on the outline.
    Jigsaw_Piece& square = f.piece(2);
    ASSERT_EQ(square.num_children(), 2u);
    EXPECT_EQ(square.child_at(1)->name(), "shape_handle");
    EXPECT_EQ((Point{square.child_at(1)->x(), square.child_at(1)->y()}), (Point{40, 60}));
    // The handle has been moved, not copied: the outline no longer has it.
    EXPECT_EQ(f.jigsaw().state().jigsaw_shapes->find("shape_2.shape_handle"), nullptr);
    // Every outline has been hidden; the mask layer has stayed empty.
    for (auto& o : f.shapes->children()) EXPECT_FALSE(o->visible());
    EXPECT_EQ(f.page->find_as<Container>("puzzle_holder.mask_layer")->num_children(), 0u);
}

TEST(JigsawPage, PiecesAtHomeGiveThePictureBackAndDraggingThemDrawsNoVectors) {
    Jigsaw f;
    f.start_jigsaw();
    Image whole(1024, 768);
    Renderer::draw_into(whole, *f.picture);
    // Set by hand instead of dragged, so no drop is judged and no win starts to fade the pieces.
    for (int n = 1; n <= 4; ++n) f.piece(n).set_position(f.home(n).x, f.home(n).y);
    Image board(1024, 768);
    // Only the piece holder is drawn, so the pixels must come from the pieces. The area compared
    // spans the seams too, where a gap between two cuts would show.
    Renderer::draw_into(board, *f.jigsaw().piece_holder());
    for (int y = 200; y < 440; ++y)
        for (int x = 300; x < 600; ++x)
            ASSERT_LE(channel_gap(board.pixel(x, y), whole.pixel(x, y)), 1) << x << "," << y;

    // The picture is hidden during play: a drag moves still images and renders no SVG.
    f.jigsaw().reset_jigsaw();
    (void)f.screen();
    // Counted after one full render, so that work done just once for the first frame is not
    // charged to the drag.
    auto before = f.svg->cache_stats();
    Point from = f.middle(1);
    f.press(from);
    for (int i = 1; i <= 10; ++i) {
        f.move({from.x + 20.0 * i, from.y + 10.0 * i});
        (void)f.screen();
    }
    f.release({from.x + 200, from.y + 100});
    auto after = f.svg->cache_stats();
    // Cached and vector draws are added together, so even a cheap draw of the SVG from its cache
    // would fail the test.
    EXPECT_EQ(after.cached_draws + after.vector_draws, before.cached_draws + before.vector_draws);
}

// [SECTION] scattering

TEST(JigsawPage, PiecesStartInTheStripsAndARestartDealsAsWritten) {
    Jigsaw f;
    f.start_jigsaw();
    // Set as each strip turns up. Without the check on both after the loop, a deal that used just
    // one strip would pass.
    bool left = false, right = false;
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        f.platform.random().seed(seed);
        // Placed first, so the left strip's kept height is the home's.
        Jigsaw_Piece& p = f.piece(1);
        p.set_position(f.home(1).x, f.home(1).y);
        // The height is now the home's, 200, while default_y still holds what the last deal wrote.
        // A restart into the left strip must leave both alone and set x only.
        double before_y = p.y(), before_default_y = p.state().default_y;
        f.jigsaw().reset_jigsaw();
        EXPECT_EQ(p.x(), p.state().default_x);
        if (p.x() < 830) {
            left = true;
            EXPECT_GE(p.x(), 0);
            EXPECT_LT(p.x(), 50);
            EXPECT_EQ(p.y(), before_y) << "the left strip keeps the height";
            EXPECT_EQ(p.state().default_y, before_default_y);
        } else {
            right = true;
            EXPECT_LT(p.x(), 880);
            EXPECT_GE(p.y(), 0);
            EXPECT_LT(p.y(), 498);
            EXPECT_EQ(p.y(), p.state().default_y);
        }
        EXPECT_TRUE(p.state().active);
        EXPECT_FALSE(p.state().dragged);
    }
    EXPECT_TRUE(left && right);

    // As the page is built: every piece in [0, 448) high, in one of the strips.
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        Jigsaw g;
        // The pieces are dealt while the page starts, so a seed set later would not affect this
        // deal.
        g.platform.random().seed(seed);
        g.start_jigsaw();
        for (int n = 1; n <= 4; ++n) {
            Jigsaw_Piece& p = g.piece(n);
            EXPECT_GE(p.y(), 0);
            EXPECT_LT(p.y(), 448);
            EXPECT_TRUE((p.x() >= 0 && p.x() < 50) || (p.x() >= 830 && p.x() < 880)) << p.x();
            EXPECT_EQ((Point{p.x(), p.y()}), (Point{p.state().default_x, p.state().default_y}));
        }
        ASSERT_EQ(g.traced("piece_scattered").size(), 4u);
        auto first = g.traced("piece_scattered")[0];
        EXPECT_EQ(first["x"], g.piece(1).x());
        EXPECT_EQ(first["width"], 150);
        EXPECT_EQ(first["height"], 120);
        EXPECT_EQ(first["home_x"], 300);
        EXPECT_EQ(first["home_y"], 200);
    }
}

// The strips are 200 px and the right one ends past a 1024 px screen: a piece dealt there, or
// one wider or taller than the room, moves in until the whole of it is on the screen.
TEST(JigsawPage, EveryPieceIsDealtWhollyOnTheScreen) {
    struct Case {
        const char* what;
        Outline outline;
    } cases[] = {
        {"150 x 120: fits a strip, but the right one runs 6 px past the edge", {PICTURE, 150, 120}},
        {"250 x 100: wider than a strip", {PICTURE, 250, 100}},
        {"150 x 600: taller than the screen less its margin", {PICTURE, 150, 600}},
    };
    // Each seed checks two deals, the one at the start and the one after a restart. The middle of
    // the screen, 512, tells the strips apart even for the 250 px piece, whose corner must stop at
    // 1024 - 250 = 774.
    for (const Case& c : cases) {
        bool left = false, right = false;
        for (uint64_t seed = 1; seed <= 60; ++seed) {
            SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed));
            Jigsaw f({c.outline});
            f.platform.random().seed(seed);
            f.start_jigsaw();
            Jigsaw_Piece& p = f.piece(1);
            for (int deal = 0; deal < 2; ++deal) {
                const Point size = f.jigsaw().piece_size(p);
                EXPECT_GE(p.x(), 0);
                EXPECT_LE(p.x() + size.x, 1024);
                EXPECT_GE(p.y(), 0);
                EXPECT_LE(p.y() + size.y, 768);
                EXPECT_EQ((Point{p.x(), p.y()}), (Point{p.state().default_x, p.state().default_y}))
                    << "a failed drop glides back to where it shows";
                (p.x() < 512 ? left : right) = true;
                f.jigsaw().reset_jigsaw();
            }
        }
        EXPECT_TRUE(left && right) << c.what << ": both strips still deal";
    }
}

// [SECTION] dropping

TEST(JigsawPage, DropsNearerThanTheLienenceSnapAtOnceOthersGlideBack) {
    // A drop counts when its straight-line distance from home is under 30 px. The offset (18, 24)
    // is exactly 30 away and fails, although each axis alone is well inside.
    struct Case {
        Point off;  // from home
        bool placed;
    } cases[] = {{{29, 0}, true}, {{30, 0}, false}, {{0, -29}, true}, {{18, 24}, false}, {{0, 0}, true}};
    for (auto& c : cases) {
        // Packs both offsets into one number that names the case in a failure: (18, 24) shows as
        // 24018.
        SCOPED_TRACE(c.off.x + c.off.y * 1000);
        Jigsaw f;
        f.start_jigsaw();
        // Read before the drag, since this is where a failed drop has to bring the piece back.
        Point rest = f.corner(1);
        f.drag(1, {f.home(1).x + c.off.x, f.home(1).y + c.off.y});
        EXPECT_FALSE(f.jigsaw().dragging());
        if (c.placed) {
            EXPECT_EQ(f.corner(1), f.home(1)) << "snapped at once";
            EXPECT_FALSE(f.gliding(1));
            EXPECT_FALSE(f.piece(1).state().active);
            EXPECT_FALSE(f.piece(1).use_hand_cursor());
            EXPECT_EQ(f.jigsaw().piece_holder()->child_index(&f.piece(1)), 0) << "beneath the loose pieces";
            ASSERT_EQ(f.traced("piece_placed").size(), 1u);
            EXPECT_EQ(f.traced("piece_placed")[0]["placed"], 1);
        } else {
            EXPECT_TRUE(f.gliding(1));
            ASSERT_EQ(f.traced("piece_returned").size(), 1u);
            // Two seconds at 30 ticks a second. The longest way back here is under 650 px, which
            // takes about 20 ticks.
            f.step(60);
            EXPECT_NEAR(f.corner(1).x, rest.x, 1e-9);
            EXPECT_NEAR(f.corner(1).y, rest.y, 1e-9);
        }
    }
}

TEST(JigsawPage, AFailedDropGlidesBackOverItsDistanceFromTheDragsStartInThousandths) {
    Jigsaw f;
    f.start_jigsaw();
    Jigsaw_Piece& p = f.piece(1);
    // The drag starts where the piece rests, counted in whole pixels; 500 px away from there.
    Point start = f.corner(1);
    Point whole{std::trunc(start.x), std::trunc(start.y)};
    // 300 across and 400 down make 500 px, and the side is chosen to lead away from the nearer
    // edge. At a thousandth of a second per pixel the glide lasts 0.5 s, which is 15 ticks.
    Point drop{whole.x < 500 ? whole.x + 300 : whole.x - 300, whole.y + 400};
    f.drag(1, drop);
    ASSERT_TRUE(f.gliding(1));
    f.step(14);
    EXPECT_TRUE(f.gliding(1));
    // The glide is linear, and the tick of the release starts it without moving the piece, so 14
    // ticks later it is 14/15 of the way.
    EXPECT_NEAR(p.x(), drop.x + (start.x - drop.x) * 14 / 15.0, 1e-6);
    f.step();
    EXPECT_FALSE(f.gliding(1));
    EXPECT_DOUBLE_EQ(p.x(), p.state().default_x);
    EXPECT_DOUBLE_EQ(p.y(), p.state().default_y);
}

TEST(JigsawPage, PlacedPiecesIgnorePressesAndAGlidingPieceCanBeCaught) {
    Jigsaw f;
    f.start_jigsaw();
    f.drag(1, f.home(1));
    f.press(f.middle(1));
    EXPECT_FALSE(f.jigsaw().dragging());
    f.release(f.middle(1));

    f.drag(2, {500, 500});
    // The way back from (500, 500) is at least 330 px, or about ten ticks, so the piece is still
    // moving after three.
    f.step(3);
    ASSERT_TRUE(f.gliding(2));
    Point caught = f.corner(2);
    f.press(f.middle(2));
    EXPECT_TRUE(f.jigsaw().dragging());
    EXPECT_FALSE(f.gliding(2));
    EXPECT_TRUE(f.piece(2).state().dragged);
    // The new drag starts from where the piece was caught, cut to whole pixels, and not from its
    // resting place.
    EXPECT_EQ(f.jigsaw().state().current_x, static_cast<int>(caught.x));
    Point s = f.jigsaw().piece_size(f.piece(2));
    f.move({f.home(2).x + s.x / 2, f.home(2).y + s.y / 2});
    // Released in the same tick as a last move far off: judged where the finger lifted.
    f.platform.input().move({f.home(2).x + s.x / 2 + 5, f.home(2).y + s.y / 2});
    f.platform.input().release({f.home(2).x + s.x / 2 + 5, f.home(2).y + s.y / 2});
    f.step();
    EXPECT_FALSE(f.piece(2).state().active);
    // Let go 5 px to the right, within the 30 px, yet the piece ends exactly at home.
    EXPECT_EQ(f.corner(2), f.home(2));
}

// A release on a button ends the drag there, and the button acts.
TEST(JigsawPage, ReleasingOverAButtonEndsTheDragAndTheButtonActs) {
    Jigsaw f;
    f.start_jigsaw();
    f.press(f.middle(1));
    // The press began on the piece, so the button has to act on a release alone, with no press of
    // its own.
    f.release(f.at(f.part("reset_button")));
    EXPECT_FALSE(f.jigsaw().dragging());
    EXPECT_EQ(f.traced("game_reset").size(), 1u);
    f.press(f.middle(2));
    f.release(f.at(f.part("btn_back")));
    EXPECT_FALSE(f.jigsaw().dragging());
    ASSERT_EQ(f.requests.size(), 1u);
    EXPECT_EQ(f.requests[0].page_path, "swf/story/story_6");
    EXPECT_EQ(f.requests[0].page_tran, NewPageObject::INSTANT);
}

// [SECTION] the win

TEST(JigsawPage, TheWinCrossFadesAtTheLastSnap) {
    Jigsaw f;
    f.start_jigsaw();
    // Three of the four are home, one short of the win.
    f.place_all_but(4);
    EXPECT_EQ(f.traced("game_won").size(), 0u);
    auto& s = f.jigsaw().state();
    EXPECT_FALSE(s.jigsaw_image->visible());
    f.drag(4, f.home(4));
    ASSERT_EQ(f.traced("game_won").size(), 1u);
    EXPECT_EQ(f.traced("game_won")[0]["type"], "JigsawPage");
    EXPECT_EQ(f.win_sounds(), 1u);
    EXPECT_TRUE(s.jigsaw_image->visible());
    EXPECT_EQ((Point{s.jigsaw_image->x(), s.jigsaw_image->y()}), (Point{0, 0}));
    EXPECT_EQ(s.jigsaw_image->alpha(), 0);
    EXPECT_TRUE(s.jigsaw_border->visible());
    EXPECT_EQ(s.jigsaw_border->parent(), f.jigsaw().image_holder());
    // Index 2 makes the border the third child of the image holder, to which the win has moved it
    // from the scene.
    EXPECT_EQ(f.jigsaw().image_holder()->child_index(s.jigsaw_border.get()), 2);
    // The default ease, quadratic out: half way in time is three quarters of the way.
    f.step(30);
    // The fade lasts 60 ticks, and 1 - (1 - 0.5)² = 0.75 at tick 30. One tick there changes the
    // alpha by about 0.017, so the tolerance forgives a single tick.
    EXPECT_NEAR(s.jigsaw_image->alpha(), 0.75, 0.02);
    EXPECT_NEAR(s.jigsaw_lines->alpha(), 0.25, 0.02);
    EXPECT_NEAR(f.piece(1).alpha(), 0.25, 0.02);
    // Brings the total to 61 ticks, one past the end of the fade.
    f.step(31);
    EXPECT_EQ(s.jigsaw_image->alpha(), 1);
    EXPECT_EQ(s.jigsaw_lines->alpha(), 0);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(f.piece(n).alpha(), 0);
}

TEST(JigsawPage, ARestartDuringTheWinLeavesNothingFading) {
    Jigsaw f;
    f.start_jigsaw();
    f.place_all_but(0);
    // A third of the way into the 60 tick fade, so the tweens are still running when the button is
    // tapped.
    f.step(20);
    f.tap_on(f.part("reset_button"));
    // Longer than the rest of the fade: a tween that outlived the restart would have changed the
    // alphas by now.
    f.step(90);
    auto& s = f.jigsaw().state();
    EXPECT_FALSE(s.jigsaw_image->visible());
    EXPECT_FALSE(s.jigsaw_border->visible());
    EXPECT_EQ(s.jigsaw_lines->alpha(), 1);
    EXPECT_EQ(s.piece_counter, 0);
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(f.piece(n).alpha(), 1);
        EXPECT_TRUE(f.piece(n).state().active);
    }
    // And the game can be won again.
    f.place_all_but(0);
    // The trace keeps the first win, so the second brings the count to two.
    EXPECT_EQ(f.traced("game_won").size(), 2u);
}

// [SECTION] leaving

TEST(JigsawPage, CleanUpLeavesNoRegistrationBehind) {
    enum When { MidDrag, MidGlide, MidFade };
    for (When when : {MidDrag, MidGlide, MidFade}) {
        SCOPED_TRACE(when);
        Jigsaw f;
        // Taken before the page exists, so that whatever the platform itself registers is in both
        // counts.
        auto before = f.counts();
        f.start_jigsaw();
        if (when == MidDrag) {
            f.press(f.middle(1));
            f.move({500, 500});
            ASSERT_TRUE(f.jigsaw().dragging());
        } else if (when == MidGlide) {
            // About 224 px from home at (300, 200), so the drop fails and the piece glides.
            f.drag(1, {500, 100});
            ASSERT_TRUE(f.gliding(1));
        } else {
            f.place_all_but(0);
            f.step(10);
            ASSERT_GT(f.platform.tweens().active_count(), 0u);
        }
        f.page->cleanUp();
        f.page->remove_from_parent();
        EXPECT_EQ(f.counts(), before);
        // The fixture still holds the page after its removal, so the pieces can be looked at.
        for (int n = 1; n <= 4; ++n) EXPECT_EQ(f.piece(n).event_listener_count(), 0u);
        // In the first case the finger is still down. Letting go and running on would reach any
        // callback left behind; nothing is asserted after this, it just has to run through.
        f.release({200, 200});
        f.step(90);
    }
}

TEST(JigsawPage, BadArtworkIsLoggedAndThePageStillRuns) {
    test::LogCapture log;
    // A gap in the numbers and an outline that draws nothing: the rest are cut and can win.
    Jigsaw f(std::vector<Outline>{});
    f.add_outline(1, {{300, 200}, 150, 120});
    f.add_outline(3, {{450, 200}, 150, 120});
    // A container without children has nothing to cut, so it must be skipped like the missing
    // number.
    auto empty = std::make_shared<Container>();
    empty->set_name("shape_4");
    f.shapes->add_child(empty);
    f.scene->remove_child(f.scene->child_by_name("jigsaw_border"));
    f.start_jigsaw();
    EXPECT_EQ(f.jigsaw().state().shape_amount, 2);
    // The pieces are numbered without gaps: the one cut from shape_3 is number 2.
    EXPECT_EQ(f.piece(2).get_num(), 2);
    EXPECT_EQ(log.count_containing({"JigsawPage", "no shape_2"}), 1u);
    EXPECT_EQ(log.count_containing({"JigsawPage", "shape_4 draws nothing"}), 1u);
    EXPECT_EQ(log.count_containing({"JigsawPage", "jigsaw_border"}), 1u);
    f.drag(1, f.home(1));
    f.drag(2, f.home(2));
    EXPECT_EQ(f.traced("game_won").size(), 1u);
    f.tap_on(f.part("reset_button"));
    EXPECT_EQ(f.traced("game_reset").size(), 1u);

    // No picture, lines or outlines: nothing to play, but the buttons answer.
    Jigsaw bare;
    // Empties the scene after the fixture has filled it and before the page looks for its parts.
    bare.scene->remove_all_children();
    bare.start_jigsaw();
    EXPECT_EQ(bare.jigsaw().state().shape_amount, 0);
    bare.tap_on(bare.part("reset_button"));
    bare.tap_on(bare.part("btn_back"));
    EXPECT_EQ(bare.requests.size(), 1u);
    // The log covers both games. A count of one each also shows that the first game, which had
    // these three parts, did not report them.
    for (const char* part : {"jigsaw_image", "jigsaw_lines", "jigsaw_shapes"})
        EXPECT_EQ(log.count_containing({"JigsawPage", std::string("no scene.") + part}), 1u) << part;
}
