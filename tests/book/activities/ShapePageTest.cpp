#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "book/activities/GameFixture.hpp"
#include "book/activities/ShapePage.hpp"
#include "support/LogCapture.hpp"

using namespace llyfr;
using namespace llyfr::book;
using llyfr::test::clip_with_box;

namespace {

struct Piece {
    Point at;      // authored place
    Point home;    // its outline's place
    double angle;  // its outline's angle
};

// A puzzle made in code: `scene` at the origin with object_n (a 60 px square round its origin)
// and fit_n for each piece, and the six markers (seven frames) in a row at y 700.
struct Puzzle : test::GameFixture {
    std::shared_ptr<Clip> scene = std::make_shared<Clip>();

    explicit Puzzle(std::vector<Piece> pieces = {{{800, 200}, {200, 200}, 30},
                                                 {{800, 400}, {200, 400}, 10},
                                                 {{800, 600}, {300, 600}, 0}}) {
        scene->set_name("scene");
        root->add_child(scene);
        for (size_t i = 0; i < pieces.size(); ++i) {
            std::string n = std::to_string(i + 1);
            auto fit = clip_with_box(1, 60, 60, "fit_" + n);
            fit->set_position(pieces[i].home.x, pieces[i].home.y);
            fit->set_rotation(pieces[i].angle);
            scene->add_child(fit);
        }
        for (size_t i = 0; i < pieces.size(); ++i) {
            auto o = clip_with_box(1, 60, 60, "object_" + std::to_string(i + 1));
            o->set_position(pieces[i].at.x, pieces[i].at.y);
            scene->add_child(o);
        }
        for (int k = 1; k <= 6; ++k) {
            auto m = clip_with_box(7, 40, 40, "found_" + std::to_string(k));
            m->set_position(300 + 60.0 * k, 720);
            scene->add_child(m);
        }
    }
    ShapePage& shape() { return static_cast<ShapePage&>(*page); }
    DisplayObject& object(int n) { return *scene->child_by_name("object_" + std::to_string(n)); }
    DisplayObject& fit(int n) { return *scene->child_by_name("fit_" + std::to_string(n)); }
    int marker(int k) { return scene->find_as<Clip>("found_" + std::to_string(k))->current_frame(); }

    // Picks object n up, carries it in a few ticks and lets it go at `to`.
    void drag(int n, Point to) { carry(at(object(n)), to); }
    bool gliding(int n) { return platform.tweens().is_tweening(&object(n)); }
    // Places every piece but `except` straight onto its outline and lets the glides end.
    void place_all_but(int except, int count) {
        for (int n = 1; n <= count; ++n)
            if (n != except) drag(n, at(fit(n)));
        step(2);
    }
};

}  // namespace

// Where a drop lands decides it: strictly nearer than 100 px places the piece, over d / 100 s.
TEST(ShapePage, DropsNearerThanAHundredPixelsGlideIntoPlace) {
    struct Case {
        double off;  // px right of the outline
        bool placed;
        Seconds glide;  // its length
    } cases[] = {{99, true, 0.99}, {100, false, 0}, {0, true, 0}, {40, true, 0.4}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.off);
        Puzzle f;
        f.start(ShapePage::TYPE);
        Point home = f.at(f.fit(1));
        Point drop{home.x + c.off, home.y};
        f.drag(1, drop);
        EXPECT_FALSE(f.shape().dragging());
        auto& piece = f.shape().state().shape_array[0];
        EXPECT_EQ(piece.placed, c.placed);
        if (c.placed) {
            // The marker lights at the drop, before the glide ends.
            EXPECT_EQ(f.marker(1), 2);
            EXPECT_EQ(f.shape().state().found_num, 1);
            ASSERT_EQ(f.traced("piece_placed").size(), 1u);
            // Linear, from the tick after the release: after 15 ticks (0.5 s), this much of the
            // way is left.
            int ticks = 15;
            f.step(ticks);
            double left = c.glide > 0 ? std::max(0.0, 1 - (ticks / 30.0) / c.glide) : 0;
            EXPECT_NEAR(f.object(1).x(), home.x + c.off * left, 0.01);
            f.step(30);
            EXPECT_EQ(f.object(1).x(), home.x);
            EXPECT_EQ(f.object(1).y(), home.y);
            EXPECT_EQ(f.shape().state().piece_counter, 1);
        } else {
            EXPECT_EQ(f.marker(1), 1);
            ASSERT_EQ(f.traced("piece_returned").size(), 1u);
            // Back to where it began, at 1,000 px a second: 700 px take 0.7 s.
            double e = std::hypot(drop.x - 800, drop.y - 200);
            f.step(15);
            EXPECT_NEAR(f.object(1).x(), drop.x + (800 - drop.x) * (15 / 30.0) / (e / 1000), 0.01);
            f.step(30);
            EXPECT_EQ(f.object(1).x(), 800);
            EXPECT_EQ(f.object(1).y(), 200);
        }
    }
}

TEST(ShapePage, TheWindowOpensAsTheLastGlideEnds) {
    Puzzle f;
    f.start(ShapePage::TYPE);
    f.place_all_but(3, 3);
    EXPECT_FALSE(f.shape().window_open());
    // 50 px off: a glide of 0.5 s, 15 ticks from the release.
    Point home = f.at(f.fit(3));
    f.drag(3, {home.x, home.y + 50});
    f.step(14);
    EXPECT_FALSE(f.shape().window_open());
    EXPECT_EQ(f.win_sounds(), 0u);
    f.step();
    EXPECT_TRUE(f.shape().window_open());
    EXPECT_EQ(f.win_sounds(), 1u);
    ASSERT_EQ(f.traced("game_won").size(), 1u);
    EXPECT_EQ(f.traced("game_won")[0]["type"], "ShapePage");
    EXPECT_EQ((std::vector<int>{f.marker(1), f.marker(2), f.marker(3)}), (std::vector<int>{2, 3, 4}));
}

TEST(ShapePage, AGlideIntoPlaceTurnsTheShorterWay) {
    Puzzle f;
    f.start(ShapePage::TYPE);
    f.object(2).set_rotation(350);  // its outline lies at 10 degrees
    Point home = f.at(f.fit(2));
    f.drag(2, {home.x + 60, home.y});  // 0.6 s: 18 ticks
    f.step(9);                         // half way
    EXPECT_NEAR(f.object(2).rotation(), 360, 0.01);
    f.step(20);
    EXPECT_NEAR(std::fmod(f.object(2).rotation(), 360), 10, 1e-9);
}

TEST(ShapePage, PlacedPiecesIgnorePressesAndPiecesOnTheirWayBackCanBeCaught) {
    Puzzle f;
    f.start(ShapePage::TYPE);
    f.drag(1, f.at(f.fit(1)));
    f.step(2);
    f.press(f.at(f.object(1)));
    EXPECT_FALSE(f.shape().dragging());
    f.release(f.at(f.object(1)));

    // Dropped far off, caught mid-glide: the glide stops and the drag goes on from there.
    f.drag(2, {600, 100});
    f.step(3);
    ASSERT_TRUE(f.gliding(2));
    Point caught = f.at(f.object(2));
    f.press(caught);
    EXPECT_TRUE(f.shape().dragging());
    EXPECT_FALSE(f.gliding(2));
    EXPECT_EQ(f.shape().state().current_x, static_cast<int>(caught.x));
    f.move(f.at(f.fit(2)));
    f.release(f.at(f.fit(2)));
    EXPECT_TRUE(f.shape().state().shape_array[1].placed);
}

// A drag ends at the first release wherever it is, judged where the finger left the object.
TEST(ShapePage, AFlickReleasedOffThePieceEndsItsDrag) {
    Puzzle f;
    f.start(ShapePage::TYPE);
    Point home = f.at(f.fit(1));
    f.press(f.at(f.object(1)));
    // Moved and lifted in one tick: the object is still where the last tick left it.
    f.platform.input().move({home.x + 20, home.y});
    f.platform.input().release({home.x + 20, home.y});
    f.step();
    EXPECT_FALSE(f.shape().dragging());
    EXPECT_TRUE(f.shape().state().shape_array[0].placed);
    f.step(30);
    EXPECT_EQ(f.object(1).x(), home.x);
    // The pointer moving on does not move it.
    f.move({10, 10});
    EXPECT_EQ(f.object(1).x(), home.x);
}

// A release on a button is that button's: the drag ends, and the button acts.
TEST(ShapePage, ReleasingOverAButtonEndsTheDragAndTheButtonActs) {
    Puzzle f;
    f.start(ShapePage::TYPE);
    f.drag(1, f.at(f.part("reset_button")));
    EXPECT_FALSE(f.shape().dragging());
    EXPECT_EQ(f.traced("game_reset").size(), 1u);
    f.drag(2, f.at(f.part("btn_back")));
    EXPECT_FALSE(f.shape().dragging());
    ASSERT_EQ(f.requests.size(), 1u);
    EXPECT_EQ(f.requests[0].page_path, "swf/story/story_2");
}

TEST(ShapePage, ARestartDealsEachAuthoredPlaceOnceAtRandomAngles) {
    Puzzle f({{{100, 100}, {600, 100}, 0},
              {{200, 100}, {600, 200}, 0},
              {{300, 100}, {600, 300}, 0},
              {{400, 100}, {600, 400}, 0},
              {{500, 100}, {600, 500}, 0},
              {{100, 300}, {600, 600}, 0}});
    f.start(ShapePage::TYPE);
    std::set<std::pair<double, double>> authored;
    for (int n = 1; n <= 6; ++n) authored.insert({f.object(n).x(), f.object(n).y()});
    std::set<std::vector<int>> orders;
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        f.platform.random().seed(seed);
        f.shape().reset_jigsaw();
        std::set<std::pair<double, double>> dealt;
        std::vector<int> order;
        for (int n = 1; n <= 6; ++n) {
            dealt.insert({f.object(n).x(), f.object(n).y()});
            order.push_back(static_cast<int>(f.object(n).x() + f.object(n).y() * 10));
            EXPECT_GE(f.object(n).rotation(), 0);
            EXPECT_LT(f.object(n).rotation(), 360);
        }
        EXPECT_EQ(dealt, authored) << "seed " << seed;
        orders.insert(order);
    }
    EXPECT_GT(orders.size(), 100u) << "the deals should differ from seed to seed";
    EXPECT_EQ(f.traced("piece_scattered").size(), 6u * 201);

    // A failed drop goes to the authored place, not to the one the restart dealt.
    Point dealt = f.at(f.object(1));
    ASSERT_NE(dealt, (Point{100, 100}));
    f.drag(1, {900, 700});
    f.step(60);
    EXPECT_EQ(f.at(f.object(1)), (Point{100, 100}));
}

TEST(ShapePage, WithOnePieceARestartOnlyTurnsIt) {
    Puzzle f({{{700, 300}, {200, 300}, 0}});
    f.start(ShapePage::TYPE);
    for (uint64_t seed : {3, 17, 99}) {
        f.platform.random().seed(seed);
        f.shape().reset_jigsaw();
        EXPECT_EQ(f.at(f.object(1)), (Point{700, 300}));
        EXPECT_EQ(f.shape().random_array(1), std::vector<int>{0});
    }
    EXPECT_NE(f.object(1).rotation(), 0);
}

// A glide of the game before never counts in the next.
TEST(ShapePage, ARestartKillsTheGlidesOfTheGameBefore) {
    Puzzle f;
    f.start(ShapePage::TYPE);
    f.place_all_but(3, 3);
    Point home = f.at(f.fit(3));
    f.drag(3, {home.x + 90, home.y});  // 0.9 s
    f.step(5);
    f.tap_on(f.part("reset_button"));
    f.step(60);
    EXPECT_EQ(f.shape().state().piece_counter, 0);
    EXPECT_FALSE(f.shape().window_open());
    for (int n = 1; n <= 3; ++n) EXPECT_FALSE(f.gliding(n));
}

TEST(ShapePage, PiecesPairWithTheOutlineOfTheirOwnNumber) {
    test::LogCapture log;
    Puzzle f;
    f.scene->remove_child(&f.fit(2));
    f.start(ShapePage::TYPE);
    EXPECT_EQ(f.shape().state().shape_amount, 2);
    // object_3 belongs on fit_3, which is now the second outline of the scene.
    f.drag(3, f.at(f.fit(3)));
    EXPECT_TRUE(f.shape().state().shape_array[1].placed);
    EXPECT_EQ(f.marker(1), 4);
    // object_2 has no outline: it does not move.
    Point still = f.at(f.object(2));
    f.drag(2, {500, 500});
    EXPECT_EQ(f.at(f.object(2)), still);
    EXPECT_EQ(log.count_containing({"ShapePage", "object_2 has no outline fit_2"}), 1u);
    // The game is won without it.
    f.drag(1, f.at(f.fit(1)));
    f.step(2);
    EXPECT_TRUE(f.shape().window_open());
}

TEST(ShapePage, YesDealsTheGameAgain) {
    Puzzle f;
    f.start(ShapePage::TYPE, "back_page=\"swf/story/story_4\"", "en");
    f.place_all_but(0, 3);
    ASSERT_TRUE(f.shape().window_open());
    EXPECT_EQ(f.page->yes_btn()->btn_txt()->text(), "Yes");
    f.tap_on(f.part("congratulation_window.yes_btn"));
    EXPECT_FALSE(f.shape().window_open());
    EXPECT_EQ(f.marker(1), 1);
    for (auto& p : f.shape().state().shape_array) EXPECT_FALSE(p.placed);
    // Every piece can be dragged again.
    f.drag(1, f.at(f.fit(1)));
    EXPECT_TRUE(f.shape().state().shape_array[0].placed);
}

TEST(ShapePage, CleanUpLeavesNoRegistrationBehind) {
    enum When { MidDrag, MidGlide, WindowOpen };
    for (When when : {MidDrag, MidGlide, WindowOpen}) {
        SCOPED_TRACE(when);
        Puzzle f;
        auto before = f.counts();
        f.start(ShapePage::TYPE);
        if (when == MidDrag) {
            f.press(f.at(f.object(1)));
            f.move({500, 500});
            ASSERT_TRUE(f.shape().dragging());
        } else if (when == MidGlide) {
            f.drag(1, {600, 100});
            ASSERT_TRUE(f.gliding(1));
        } else {
            f.place_all_but(0, 3);
            ASSERT_TRUE(f.shape().window_open());
        }
        f.page->cleanUp();
        f.page->remove_from_parent();
        EXPECT_EQ(f.counts(), before);
        for (int n = 1; n <= 3; ++n) EXPECT_EQ(f.object(n).event_listener_count(), 0u);
        // A release after the page has gone reaches nothing of it.
        f.release({200, 200});
        f.step(40);
    }
}

TEST(ShapePage, BadArtworkIsLoggedAndThePageStillRuns) {
    test::LogCapture log;
    // Seven pieces: the seventh lights no marker.
    std::vector<Piece> seven;
    for (int i = 0; i < 7; ++i) seven.push_back({{900, 60.0 + 100 * i}, {150 + 100.0 * i, 300}, 0});
    Puzzle f(seven);
    f.start(ShapePage::TYPE);
    for (int n = 1; n <= 7; ++n) f.drag(n, f.at(f.fit(n)));
    f.step(2);
    EXPECT_TRUE(f.shape().window_open());
    EXPECT_EQ(f.marker(6), 7);
    EXPECT_EQ(log.count_containing({"ShapePage", "7 objects"}), 1u);

    // No scene: nothing to drag, but the buttons answer.
    Puzzle bare;
    bare.root = std::make_shared<Clip>();
    bare.start(ShapePage::TYPE);
    bare.tap_on(bare.part("reset_button"));
    bare.tap_on(bare.part("btn_back"));
    EXPECT_EQ(bare.requests.size(), 1u);
    EXPECT_EQ(log.count_containing({"ShapePage", "no scene"}), 1u);
}
