/*
 * Checks IOSScrollArea's dragging, coasting, spring back, clipping and thumb against worked
 * numbers. The Area helper puts a row and a scroll area into one holder on a platform of its own,
 * whose ticks the test steps by hand. Tests either move the pointer and let settle() run the coast
 * on its timer, or set the row's x and call start_coast() and coast_step() themselves. Row
 * positions are in the holder's terms, with home at 100; the worked coasts subtract that 100.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "book/ui/IOSScrollArea.hpp"
#include "platform/Platform.hpp"
#include "platform/display/Shape.hpp"
#include "support/LogCapture.hpp"

using namespace llyfr;
using namespace llyfr::book;
using namespace llyfr::test;

namespace {

class RectFactory : public ChildFactory {
public:
    RectFactory(double w, double h) : _w(w), _h(h) {}
    DisplayObjectPtr create() const override {
        auto s = std::make_shared<Shape>();
        s->begin_fill(Color::rgb(0x808080));
        s->draw_rect(0, 0, _w, _h);
        s->end_fill();
        return s;
    }

private:
    double _w, _h;
};

// One layer with one keyframe is enough to give the area its size. The rectangle becomes the
// area's first child, the placeholder that a test below expects to be hidden.
std::shared_ptr<const Timeline> area_symbol(double w, double h) {
    auto t = std::make_shared<Timeline>();
    TimelineLayer layer;
    Keyframe k;
    k.child = std::make_shared<RectFactory>(w, h);
    layer.keys.push_back(k);
    t->layers.push_back(layer);
    return t;
}

std::shared_ptr<Shape> box(double w, double h) {
    auto s = std::make_shared<Shape>();
    s->begin_fill(Color::rgb(0x2060C0));
    s->draw_rect(0, 0, w, h);
    s->end_fill();
    return s;
}

// An area 500 x 300 at (100, 100) over a row 1000 x 300 whose home is the area's place, in a
// holder at the stage's origin: in the item's terms home is 100 and the end is -400.
struct Area {
    Platform platform;
    std::shared_ptr<Container> holder = std::make_shared<Container>();
    std::shared_ptr<Shape> row = box(1000, 300);
    std::shared_ptr<IOSScrollArea> area;

    explicit Area(double fps = 30, int type = IOSScrollArea::HORIZONTAL, double item_w = 1000)
        : platform(config(fps)) {
        row = box(item_w, 300);
        row->set_name("row");
        row->set_position(100, 100);
        area = std::make_shared<IOSScrollArea>(platform, area_symbol(500, 300));
        area->set_position(100, 100);
        // The row is named and in the holder before set_item("row"), which finds it by that name
        // and returns an error when there is no match.
        holder->add_child(row);
        holder->add_child(area);
        platform.stage().add_child(holder);
        EXPECT_TRUE(area->set_type(type).ok());
        EXPECT_TRUE(area->set_item("row").ok());
        area->enable();
    }
    static PlatformConfig config(double fps) {
        PlatformConfig c;
        c.ticks_per_second = fps;
        return c;
    }
    double x() { return row->x(); }
    // A finger that presses at `from`, moves by (dx, dy) per 1/30 s for `seconds`, one move a
    // tick, and lifts with its last move.
    void drag(Point from, double dx, double dy, Seconds seconds) {
        auto& in = platform.input();
        in.move(from);
        in.press(from);
        platform.step();
        // Keeps the finger's speed equal at any tick rate: -12 for 0.4 s is 12 moves of 12 px at
        // 30 ticks a second and 24 moves of 6 px at 60, 144 px both times.
        const double per_tick = 30 / platform.scheduler().ticks_per_second();
        const int n = static_cast<int>(std::lround(seconds * platform.scheduler().ticks_per_second()));
        for (int k = 1; k <= n; ++k) {
            Point p{from.x + dx * per_tick * k, from.y + dy * per_tick * k};
            in.move(p);
            // Released in the same tick as the last move, so no still tick comes between the
            // movement and the lift.
            if (k == n) in.release(p);
            platform.step();
        }
    }
    void settle() {
        for (int i = 0; i < 2000 && area->coasting(0); ++i) platform.step();
    }
};

}  // namespace

TEST(IOSScrollArea, TheWorkedCoastsStepByStepAndOnTheirTimerAtThirtyAndSixty) {
    struct Case {
        const char* what;
        double from;  // the item's place, in the area's terms (home 0, end -500)
        double speed;
        int steps;
        std::vector<double> positions;  // after steps 1, 2, ... (as many as given)
        double end;
    };
    // A free step takes 0.276 off the speed, then moves by it: 10 gives 9.724, then 9.448. Past a
    // limit the speed changes by 1.84 a step toward that limit: from rest at 30 the moves are
    // 1.84, 3.68, 5.52. The third case has both: 9.724, 9.448, then 9.448 - 1.84 = 7.608.
    const Case cases[] = {
        {"a free coast", -200, 10, 36, {-190.276, -180.828}, -23.816},
        {"a spring back from past the start", 30, 0, 5, {28.16, 24.48, 18.96, 11.6, 0}, 0},
        {"past the end and back onto it", -490, -10, 12, {-499.724, -509.172, -516.78}, -500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int sign = c.speed > 0 ? 1 : (c.speed < 0 ? -1 : 0);
        {
            Area a;
            a.row->set_x(100 + c.from);
            a.area->start_coast(0, c.speed, sign);
            for (size_t k = 0; k < c.positions.size(); ++k) {
                a.area->coast_step(0);
                EXPECT_NEAR(a.x() - 100, c.positions[k], 1e-9) << "step " << k + 1;
            }
            while (a.area->coasting(0) && a.area->coast_steps(0) < 100) a.area->coast_step(0);
            // In the free coast 36 steps cover 360 - 0.276 * 666 = 176.184 px, from -200 to
            // -23.816. The speed left is 0.064, and a 37th step would turn it backward.
            EXPECT_EQ(a.area->coast_steps(0), c.steps);
            EXPECT_NEAR(a.x() - 100, c.end, 1e-9);
        }
        for (double fps : {30.0, 60.0}) {
            SCOPED_TRACE(fps);
            Area a(fps);
            a.row->set_x(100 + c.from);
            a.area->start_coast(0, c.speed, sign);
            a.settle();
            EXPECT_EQ(a.area->coast_steps(0), c.steps);
            EXPECT_NEAR(a.x() - 100, c.end, 1e-9);
            // Steps fall due every 8.3 ms but run on platform ticks, so the clock stops at the
            // first tick not before the last step. 36 steps need 298.8 ms: 9 ticks at 30 or 18 at
            // 60, both 0.3 s. 5 steps need 41.5 ms: 2 ticks or 3.
            EXPECT_NEAR(a.platform.scheduler().now(), std::ceil(c.steps * 8.3 / 1000 * fps - 1e-9) / fps,
                        1e-9)
                << "on the 8.3 ms timer";
        }
    }
}

TEST(IOSScrollArea, BadTypesAndItemsAreErrorsThatChangeNothing) {
    Area a;
    LogCapture log;
    // 0 and 4 lie just outside the valid 1 to 3; -1 has all bits set, so a check of the two low
    // bits alone would accept it.
    for (int type : {0, 4, -1}) {
        auto r = a.area->set_type(type);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "Type must be 1, 2, or 1 | 2 (eg. 3)");
    }
    for (int type : {1, 2, 3}) EXPECT_TRUE(a.area->set_type(type).ok());
    auto r = a.area->set_item("nothing_here");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "nothing_here is not a valid DisplayObject");
    EXPECT_EQ(a.area->item(), a.row) << "the item stays";
    EXPECT_EQ(log.count_containing({"IOSScrollArea: "}), 4u);
}

TEST(IOSScrollArea, TheItemIsClippedToTheArea) {
    Area a;
    ASSERT_TRUE(a.row->mask());
    EXPECT_EQ(a.holder->child_index(a.row->mask().get()), a.holder->child_index(a.row.get()) + 1);
    EXPECT_EQ(a.row->mask()->bounds(), (Rect{100, 100, 500, 300}));
    EXPECT_FALSE(a.area->child_at(0)->visible()) << "the placeholder is hidden";
}

TEST(IOSScrollArea, TwoPixelsIsATapThreeIsADrag) {
    for (double moved : {2.0, 3.0}) {
        Area a;
        a.platform.input().move({300, 200});
        a.platform.input().press({300, 200});
        a.platform.step();
        a.platform.input().move({300 - moved, 200});
        a.platform.step();
        a.platform.input().release({300 - moved, 200});
        a.platform.step();
        EXPECT_EQ(a.area->valid_click(), moved <= 2) << moved;
    }
}

TEST(IOSScrollArea, ASlowReleaseDoesNotCoastButAStretchedItemStillSpringsBack) {
    Area a;
    a.drag({300, 200}, -2, 0, 0.5);  // 2 px per 1/30 s: under the dead zone
    a.platform.step();
    double rest = a.x();
    EXPECT_NEAR(rest, 100 - 2 * 15, 1e-9);
    a.platform.run_for(0.5);
    EXPECT_DOUBLE_EQ(a.x(), rest);

    // The row starts at 70, so the first 30 of these 60 px only bring it home and the rest stretch
    // it. The release is as slow as before, yet now it must start a spring.
    a.drag({300, 200}, 2, 0, 1);  // pulled past its start, slowly
    EXPECT_GT(a.x(), 100);
    a.settle();
    EXPECT_DOUBLE_EQ(a.x(), 100);
}

TEST(IOSScrollArea, AHorizontalAreaNeverMovesItsItemUpOrDown) {
    Area a;
    a.drag({300, 200}, -10, 12, 0.5);
    a.settle();
    EXPECT_DOUBLE_EQ(a.row->y(), 100);
    EXPECT_LT(a.x(), 100);
}

TEST(IOSScrollArea, APressOutsideStartsNoDragButStopsACoastAndReturnsAStretchedStart) {
    Area a;
    a.drag({300, 200}, -20, 0, 0.3);
    ASSERT_TRUE(a.area->coasting(0));
    a.platform.input().move({900, 700});
    a.platform.input().press({900, 700});
    a.platform.step();
    EXPECT_FALSE(a.area->coasting(0));
    EXPECT_FALSE(a.area->dragging());
    a.platform.input().release({900, 700});
    a.platform.step();

    a.row->set_x(130);  // stretched past its start
    a.platform.input().press({900, 700});
    a.platform.step();
    // Home within the tick of the press. A spring back from 30 px takes 41.5 ms, longer than this
    // tick of 33 ms.
    EXPECT_DOUBLE_EQ(a.x(), 100);
    a.platform.input().release({900, 700});
    a.row->set_x(-450);  // past its end: it stays
    a.platform.input().press({900, 700});
    a.platform.step();
    EXPECT_DOUBLE_EQ(a.x(), -450);
}

TEST(IOSScrollArea, CoastsFromAnyPlaceAndSpeedEndInsideTheItemsTravel) {
    Area a;
    const double home = 100, end = a.area->end_position(0);
    // Starts lie up to 150 px beyond both limits, from -550 to 250. The speed step of 7.5 is exact
    // in binary, so the loop also hits 0 and its zero sign.
    for (double from = end - 150; from <= home + 150; from += 25) {
        for (double speed = -120; speed <= 120; speed += 7.5) {
            a.row->set_x(from);
            a.area->start_coast(0, speed, speed > 0 ? 1 : (speed < 0 ? -1 : 0));
            while (a.area->coasting(0) && a.area->coast_steps(0) <= 2000) a.area->coast_step(0);
            ASSERT_FALSE(a.area->coasting(0)) << from << " " << speed;
            EXPECT_GE(a.x(), end - 1e-9) << from << " " << speed;
            EXPECT_LE(a.x(), home + 1e-9) << from << " " << speed;
        }
    }
}

TEST(IOSScrollArea, ADragAndFlingEndsAtTheSamePlaceAtThirtyAndSixty) {
    std::vector<double> ends;
    for (double fps : {30.0, 60.0}) {
        Area a(fps);
        a.drag({500, 200}, -12, 0, 0.4);
        a.settle();
        ends.push_back(a.x());
    }
    EXPECT_NEAR(ends[0], ends[1], 1.0);
    // The finger alone carries the row 144 px, to -44; an end below that shows that a coast
    // followed.
    EXPECT_LT(ends[0], 100 - 12 * 12);
}

TEST(IOSScrollArea, AnItemNoLargerThanTheAreaNeverMovesAndEnableIsOnce) {
    Area a(30, 3, 400);  // 400 x 300 in a 500 x 300 area, both axes
    // Area's constructor has already enabled the area, so a second enable() must not add its
    // listeners again.
    const size_t listeners = a.platform.stage().event_listener_count();
    a.area->enable();
    EXPECT_EQ(a.platform.stage().event_listener_count(), listeners);
    EXPECT_FALSE(a.area->scrolls(0));
    EXPECT_FALSE(a.area->scrolls(1));
    EXPECT_EQ(a.area->thumb(0), nullptr);
    a.drag({300, 200}, -20, 20, 0.3);
    a.platform.run_for(1);
    EXPECT_DOUBLE_EQ(a.x(), 100);
    EXPECT_DOUBLE_EQ(a.row->y(), 100);
    a.area->disable();
    EXPECT_LT(a.platform.stage().event_listener_count(), listeners);
    // Once disabled, the area no longer holds the 180 px drag above against a click.
    EXPECT_TRUE(a.area->valid_click());
}

TEST(IOSScrollArea, TheThumbShowsTheItemsPlaceOnAScrollingAxis) {
    Area a;
    ASSERT_NE(a.area->thumb(0), nullptr);
    EXPECT_EQ(a.area->thumb(1), nullptr) << "only the horizontal axis scrolls";
    auto* t = a.area->thumb(0);
    struct Case {
        double x;  // the item's place
        double start, length;
    };
    // 500 of 1000 shown: 250 long; from 2 along 496 px.
    const Case cases[] = {{100, 2, 250},      {-150, 2 + 248 - 125, 250}, {-400, 2 + 496 - 250, 250},
                          {120, 2, 250 - 14}, {-420, 2 + 496 - 236, 236}, {-1000, 2 + 496 - 5, 5}};
    // Beyond a limit the thumb loses 0.7 px per px of stretch: 20 px take 14 off 250. Past the end
    // its far edge stays at 498, so it starts at 262. At -1000 the stretch of 600 would take off
    // 420, and the length stops at 5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        t->update(c.x, 100, 1000, 500);
        EXPECT_NEAR(t->start(), c.start, 1e-9);
        EXPECT_NEAR(t->length(), c.length, 1e-9);
        EXPECT_DOUBLE_EQ(t->alpha(), 0.5);
    }
    a.platform.step();
    EXPECT_LT(t->alpha(), 0.5) << "it fades";
    a.platform.run_for(0.2);
    EXPECT_DOUBLE_EQ(t->alpha(), 0);
    // Every move of the item shows it where the item is.
    a.platform.input().move({300, 200});
    a.platform.input().press({300, 200});
    a.platform.step();
    a.platform.input().move({50, 200});
    a.platform.step();
    EXPECT_DOUBLE_EQ(a.x(), -150);
    // The updates above never moved the row, so 250 px left of home is half its travel of 500.
    // That puts the thumb's middle at 250 and its start at 125.
    EXPECT_NEAR(t->start(), 2 + 248 - 125, 1e-9);
    EXPECT_GT(t->alpha(), 0);
    EXPECT_EQ(t->bounds(a.area.get()).y, 300 - 2 - 5) << "along the bottom edge, 2 px in";
}
