/*
 * Drives the scrolling thumbnail row of the Pages menu with simulated fingers and checks where its
 * slider and content come to rest. RowFixture opens the toolbar and the menu on a fresh platform,
 * feeds input one tick at a time and reads the row's mode, which passes from Pressed to Coasting
 * or Idle. Slider and content move in opposite directions: a finger going left over the thumbnails
 * sends the slider right. Cases that loop build everything anew and tear the toolbar down before
 * the platform it runs on. The last test builds a bare row without the toolbar.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "book/navigation/NewPageEvent.hpp"
#include "book/toolbar/ToolbarFixture.hpp"

using namespace llyfr;
using namespace llyfr::book;
using namespace llyfr::test;

namespace {

// With the Pages menu open the toolbar rests at y 218: the thumbnails' pictures lie at
// y 48..168, the track at y 204..214, the arrows at y 88..128.
constexpr double ROW_Y = 108;
constexpr double TRACK_Y = 209;
// Also the offset for anything on the toolbar itself while the menu is open: a button at y 43 is
// pressed at 43 + 218 = 261.
constexpr double MENU_Y = 218;
// The slider's travel with 12 thumbnails: 60 .. 844; the content's: 60 .. 60 - 1266.
constexpr double LEFT_END = 60;
constexpr double RIGHT_END = 844;
constexpr double TRAVEL = 2140 + 30 - 904;

struct RowFixture : ToolbarFixture {
    // The reference belongs to the current toolbar, so it must be fetched again after each open().
    MenuList& row() { return *button("btnPages")->submenu_sprite()->state().menu_list; }
    double slider_x() { return row().slider()->x(); }
    double content_x() { return row().scrollbar_content().x(); }
    // The first tap opens the toolbar and the second one presses btnPages. Each is followed by 0.6
    // s so that the slide has ended before positions are used.
    void open(int pages = 12, double fps = 30) {
        start_sample(pages, fps);
        quick_tap(*platform, {512, 20});
        run(0.6);
        quick_tap(*platform, {512, 43});
        run(0.6);
    }
    // A finger pressed at `from`, moved at `speed` px/s (negative: to the left) for `seconds`,
    // moving once a tick, lifted with its last move.
    void drag(Point from, double speed, Seconds seconds, double dy = 0) {
        // The press gets a tick of its own, so the row has taken hold of the finger before the
        // first move arrives.
        platform->input().move(from);
        platform->input().press(from);
        platform->step();
        const Seconds t0 = platform->scheduler().now();
        const Seconds dt = platform->scheduler().tick_interval();
        const int ticks = static_cast<int>(std::lround(seconds / dt));
        for (int k = 1; k <= ticks; ++k) {
            // Positions come from the time elapsed, not from a fixed step per tick, so the same
            // drag covers the same distance at every rate: -600 px/s for 0.2 s is 120 px to the
            // left, in 6 ticks at 30 a second or 12 at 60.
            double t = t0 + k * dt - t0;
            Point p{from.x + speed * t, from.y + dy * k / ticks};
            platform->input().move(p);
            // The release shares a tick with the last move, so the finger still has its speed when
            // it lifts and the row can coast.
            if (k == ticks) platform->input().release(p);
            platform->step();
        }
    }
    // Bounded at 2000 ticks, so a coast that never ends shows up as a failed position instead of a
    // test that hangs.
    void rest() {
        for (int i = 0; i < 2000 && row().mode() != MenuList::Mode::Idle; ++i) platform->step();
    }
    size_t ticks() { return platform->scheduler().tick_listener_count(); }
};

}  // namespace

TEST_F(RowFixture, AFlickEndsAtTheSamePlaceAtThirtyAndSixtyTicksASecond) {
    std::vector<double> ends;
    for (double fps : {30.0, 60.0}) {
        open(12, fps);
        drag({700, ROW_Y}, -600, 0.2);
        EXPECT_EQ(row().mode(), MenuList::Mode::Coasting);
        EXPECT_NEAR(row().state().touch_speed, 20, 1e-6) << "px per 1/30 s";
        rest();
        ends.push_back(slider_x());
        toolbar->cleanUp();
        toolbar.reset();
        platform.reset();
    }
    EXPECT_NEAR(ends[0], ends[1], 1.0);
    // 120 px while dragged, then 20 * (0.8 + 0.8^2 + ...) until the speed falls under 0.1.
    double coast = 0;
    // The terms run 16, 12.8, 10.24 and so on for 23 steps and add up to about 79.5, which puts
    // the slider near 60 + 120 + 79.5 = 259.5.
    for (double v = 20 * 0.8; v >= 0.1; v *= 0.8) coast += v;
    EXPECT_NEAR(ends[0], LEFT_END + 120 + coast, 1e-6);
}

TEST_F(RowFixture, ThreePixelsIsStillATapFourIsADrag) {
    struct Case {
        int pages;
        double moved;
        bool asks;
    };
    // Thumbnail 2 of a row at its start is centred at x 160 + 180 * 2.
    const Case cases[] = {{12, 3, true}, {12, 4, false}, {12, -4, false}, {3, 4, true}, {3, 40, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pages) + " pages, " + std::to_string(c.moved) + " px");
        open(c.pages);
        std::string asked;
        auto l = platform->stage().add_event_listener(
            NewPageEvent::NEW_PAGE, [&](Event& e) { asked = e.as<NewPageEvent>()->event_object.page_path; });
        platform->input().move({520, ROW_Y});
        platform->input().press({520, ROW_Y});
        platform->step();
        platform->input().move({520 - c.moved, ROW_Y});
        platform->step();
        platform->input().release({520 - c.moved, ROW_Y});
        platform->step();
        EXPECT_EQ(asked, c.asks ? "swf/story/story_2" : "");
        EXPECT_EQ(row().state().valid_click, c.asks);
        toolbar->cleanUp();
        toolbar.reset();
        platform.reset();
    }
}

TEST_F(RowFixture, AFlingLandsExactlyOnEitherEnd) {
    open();
    // The drag alone moves the slider 600 px, from 60 to 660. The coast that starts at 100 px per
    // 1/30 s would add almost 400 more, far past 844, so the end has to hold it.
    drag({800, ROW_Y}, -3000, 0.2);
    rest();
    EXPECT_DOUBLE_EQ(slider_x(), RIGHT_END);
    EXPECT_DOUBLE_EQ(content_x(), LEFT_END - TRAVEL);
    drag({200, ROW_Y}, 3000, 0.2);
    rest();
    EXPECT_DOUBLE_EQ(slider_x(), LEFT_END);
    EXPECT_DOUBLE_EQ(content_x(), LEFT_END);
}

TEST_F(RowFixture, TheCoastEndsOnceSlowerThanATenthOfAPixel) {
    open();
    drag({700, ROW_Y}, -600, 0.2);
    // 20 px per 1/30 s decays by 0.8 a step: 20 * 0.8^24 < 0.1 <= 20 * 0.8^23.
    for (int k = 1; k < 24; ++k) {
        platform->step();
        ASSERT_EQ(row().mode(), MenuList::Mode::Coasting) << k;
    }
    // This step takes the speed from about 0.118 to 0.094, which is under the limit; it is then
    // set to exactly 0.
    platform->step();
    EXPECT_EQ(row().mode(), MenuList::Mode::Idle);
    EXPECT_EQ(row().state().touch_speed, 0);
}

TEST_F(RowFixture, TheTrackCentresTheSliderOnTheFingerWithinItsTravel) {
    struct Case {
        double press_x, slider;
    };
    // The slider is 120 wide, so its left edge goes 60 left of the finger: 500 gives 440, and the
    // half pixel of 500.5 is dropped. 70 would give 10 and 960 would give 900, and both are held
    // at the ends.
    const Case cases[] = {{500, 440}, {500.5, 440}, {70, LEFT_END}, {960, RIGHT_END}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press_x);
        open();
        platform->input().move({c.press_x, TRACK_Y});
        platform->input().press({c.press_x, TRACK_Y});
        platform->step();
        EXPECT_DOUBLE_EQ(slider_x(), c.slider);
        // 784 is the slider's travel, 844 - 60. At 440 the content stands at 60 - 1266 * 380 /
        // 784, about -553.6.
        EXPECT_DOUBLE_EQ(content_x(), LEFT_END - TRAVEL * std::round(c.slider - LEFT_END) / 784);
        // Then the slider follows the finger, keeping where it was held.
        platform->input().move({c.press_x - 30, TRACK_Y + 40});
        platform->step();
        // The finger has also left the track by 40 px downwards, which must not matter. From 440
        // the slider goes to 410, from 844 to 814, and at 60 it stays.
        EXPECT_DOUBLE_EQ(slider_x(), std::clamp(c.slider - 30, LEFT_END, RIGHT_END));
        platform->input().release({c.press_x - 30, TRACK_Y + 40});
        platform->step();
        EXPECT_EQ(row().mode(), MenuList::Mode::Idle);
        toolbar->cleanUp();
        toolbar.reset();
        platform.reset();
    }
}

TEST_F(RowFixture, AnArrowHeldMovesOnePixelEveryThirtiethOfASecond) {
    for (double fps : {30.0, 60.0}) {
        SCOPED_TRACE(fps);
        open(12, fps);
        platform->input().move({996, ROW_Y});
        platform->input().press({996, ROW_Y});
        platform->step();
        // Ten thirtieths of a second are 10 ticks at one rate and 20 at the other. Counting ticks
        // instead of time would give 20 px at 60 a second.
        run(10.0 / 30);
        EXPECT_NEAR(slider_x(), LEFT_END + 10, 1e-9);
        platform->input().release({996, ROW_Y});
        platform->step();
        run(0.5);
        EXPECT_NEAR(slider_x(), LEFT_END + 10, 1e-9) << "the release stops it";
        platform->input().move({28, ROW_Y});
        platform->input().press({28, ROW_Y});
        platform->step();
        // One second would take the slider 30 px back from 70, to 40, so it has to stop at 60 on
        // the way.
        run(1);
        EXPECT_DOUBLE_EQ(slider_x(), LEFT_END) << "held within the track";
        platform->input().release({28, ROW_Y});
        platform->step();
        toolbar->cleanUp();
        toolbar.reset();
        platform.reset();
    }
}

TEST_F(RowFixture, AMenuReopensWhereItWasLeft) {
    open();
    drag({700, ROW_Y}, -600, 0.2);
    rest();
    double slider = slider_x(), content = content_x();
    // A tap on the toolbar's handle, at y 105 on the toolbar, closes it and takes the menu away.
    quick_tap(*platform, {512, 105 + MENU_Y});
    run(0.6);
    ASSERT_EQ(submenu_kind(), "");
    quick_tap(*platform, {512, 20});
    run(0.6);
    quick_tap(*platform, {512, 43});
    run(0.6);
    EXPECT_EQ(slider_x(), slider);
    EXPECT_EQ(content_x(), content);
}

TEST_F(RowFixture, EveryPressThatReachesTheRowOrTheStageStopsACoastButAButtonsDoesNot) {
    struct Case {
        const char* what;
        Point at;
        bool stops;
    };
    // The drag has left the slider at 180, reaching to 300, so x 210 is on it and x 900 is on bare
    // track.
    const Case cases[] = {{"the slider", {LEFT_END + 150, TRACK_Y}, true},
                          {"the track", {900, TRACK_Y}, true},
                          {"an arrow", {28, ROW_Y}, true},
                          {"the content", {700, ROW_Y}, true},
                          {"the dim layer", {500, 600}, true},
                          {"a toolbar button", {85, 43 + MENU_Y}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        drag({700, ROW_Y}, -600, 0.2);
        ASSERT_EQ(row().mode(), MenuList::Mode::Coasting);
        platform->input().move(c.at);
        platform->input().press(c.at);
        platform->step();
        EXPECT_EQ(row().mode() == MenuList::Mode::Coasting, !c.stops);
        toolbar->cleanUp();
        toolbar.reset();
        platform.reset();
    }
}

TEST_F(RowFixture, ADragEndsAtTheFirstReleaseAnywhereAlsoOnAButton) {
    open();
    const size_t before = ticks();
    // From the row down onto btnGame, which stops the release it takes; the finger rests
    // there first, so nothing coasts.
    platform->input().move({700, ROW_Y});
    platform->input().press({700, ROW_Y});
    platform->step();
    for (int k = 1; k <= 20; ++k) {
        // The first ten ticks carry the finger from (700, 108) to (85, 261) and the other ten hold
        // it there, which lets its speed die away before the release.
        platform->input().move(
            {700 - 61.5 * std::min(k, 10), ROW_Y + (43 + MENU_Y - ROW_Y) * std::min(k, 10) / 10});
        platform->step();
    }
    EXPECT_EQ(row().mode(), MenuList::Mode::Pressed);
    ASSERT_EQ(platform->input().object_under({85, 43 + MENU_Y}), button("btnGame"));
    platform->input().release({85, 43 + MENU_Y});
    platform->step();
    platform->step();
    EXPECT_EQ(row().mode(), MenuList::Mode::Idle);
    // A listener left behind would keep the row following a finger that has already lifted.
    EXPECT_EQ(ticks(), before) << "no tick of the drag is left";
    EXPECT_FALSE(button("btnGame")->selected()) << "the row's drag, not a choice of Play";
    EXPECT_EQ(submenu_kind(), "PageMenu");

    // A slider drag let go over the handle does not close the toolbar.
    platform->input().move({LEFT_END + 60, TRACK_Y});
    platform->input().press({LEFT_END + 60, TRACK_Y});
    platform->step();
    platform->input().move({512, 105 + MENU_Y});
    platform->step();
    platform->input().release({512, 105 + MENU_Y});
    platform->step();
    EXPECT_EQ(row().mode(), MenuList::Mode::Idle);
    EXPECT_EQ(ticks(), before);
    EXPECT_EQ(toolbar->state().toolbar_status, "open");
}

TEST_F(RowFixture, CleanUpMidFlingLeavesNothingRegistered) {
    open();
    const size_t before_ticks = ticks();
    // Both counts are taken with the menu open and the row at rest, so whatever a drag or a coast
    // adds shows up as a difference.
    const size_t before_stage = platform->stage().event_listener_count();
    drag({700, ROW_Y}, -600, 0.2);
    ASSERT_EQ(row().mode(), MenuList::Mode::Coasting);
    EXPECT_GT(ticks(), before_ticks);
    EXPECT_GT(platform->stage().event_listener_count(), before_stage) << "the coast's stop-on-press";
    // The toolbar closes and removes the menu, which cleans its row up.
    quick_tap(*platform, {512, 105 + MENU_Y});
    run(0.6);
    ASSERT_EQ(submenu_kind(), "");
    EXPECT_EQ(ticks(), before_ticks);
    EXPECT_EQ(platform->stage().event_listener_count(), before_stage);
    EXPECT_FALSE(row().scrolling_enabled());
}

TEST(MenuListRow, ASliderAsWideAsItsTrackKeepsTheContentAtTheTracksStart) {
    Platform platform;
    auto tl = parts({{"scrollbar_content", symbol("content", parts({})), 60, -40},
                     {"slider_boundary", rect_symbol(0, 0, 904, 10), 60, -14},
                     {"scrollbar_slider", rect_symbol(0, 0, 904, 10), 60, -14},
                     {"scrollbtn_up", rect_symbol(0, 0, 40, 40), 8, -130},
                     {"scrollbtn_down", rect_symbol(0, 0, 40, 40), 976, -130}});
    auto row = std::make_shared<MenuList>(platform, tl);
    auto wide = std::make_shared<Shape>();
    wide->begin_fill(Color::black());
    // Reaches from 20 to 2020, wider than the track, so the row does ask for a scrollbar.
    wide->draw_rect(20, 0, 2000, 10);
    row->scrollbar_content().add_child(wide);
    row->init();
    ASSERT_TRUE(row->state().scrollbar_needed);
    EXPECT_EQ(row->state().bounds.width, 0);
    // A content position worked out as a share of the travel would divide by zero here. Both
    // directions and a speed of 0 must leave slider and content at 60.
    for (double speed : {10.0, -10.0, 0.0}) {
        row->move_slider(speed);
        EXPECT_DOUBLE_EQ(row->slider()->x(), 60);
        EXPECT_DOUBLE_EQ(row->scrollbar_content().x(), 60);
    }
}
