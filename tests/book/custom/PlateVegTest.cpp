/*
 * Plays the PlateVeg page through pointer input on a scene built in code, and checks what ends up
 * in the bowls and on the plates. The fixture fills the scene first and start_plates then creates
 * the page over it, so a test that alters the scene does so before that call. A serving is a press
 * on a bowl, a drag and a release over a plate; its result is read back from bowl frames, clip
 * visibility, the trace and the sounds played. The page counts vegetables and plates from 1, the
 * fixture's arrays from 0.
 */
#include "ToyPageFixture.hpp"
#include "book/custom/PlateVeg.hpp"
#include "book/sound/SoundControl.hpp"
#include "platform/input/PointerEvent.hpp"
#include "support/LogCapture.hpp"

using namespace llyfr;
using namespace llyfr::book;

namespace {

// Bowls of five frames along the bottom, plates along the top, portions off the display.
struct PlateFixture : test::ToyPageFixture {
    // Owned here as well as by the scene, so a clip that a test removes from the scene can still
    // be read.
    std::shared_ptr<Clip> bowls[4], portions[4], plates[4];
    // Lies to the right of the last bowl and below the plates, so a release here is over neither.
    std::shared_ptr<Clip> stopper = test::centred_box("stopper", 900, 550, 80, 80);

    explicit PlateFixture(int bowl_frames = 5) {
        for (int v = 0; v < 4; ++v) {
            // Frame 1 is the full bowl and the last frame the empty one, so five frames give four
            // portions, one for each plate.
            bowls[v] =
                test::centred_box(PlateVeg::VEGETABLES[v].bowl, 150 + v * 200, 550, 120, 80, bowl_frames);
            scene->add_child(bowls[v]);
        }
        for (int p = 0; p < 4; ++p) {
            // Plates are 160 wide and 240 apart: plate 1 covers x 70 to 230 and plate 2 starts at
            // 310. The point at x 270 used below falls in the gap.
            plates[p] = test::centred_box(PlateVeg::PLATES[p], 150 + p * 240, 250, 160, 160);
            for (int v = 0; v < 4; ++v)
                plates[p]->add_child(
                    test::centred_box(PlateVeg::VEGETABLES[v].on_plate, -40 + v * 25, 0, 20, 20));
            scene->add_child(plates[p]);
        }
        for (int v = 0; v < 4; ++v) {
            portions[v] = test::centred_box(PlateVeg::VEGETABLES[v].portion, -200, -200, 50, 50);
            // Gives the portion a child, so a test can check that the pointer is switched off
            // inside it too.
            portions[v]->add_child(test::centred_box("bit", 0, 0, 10, 10));
            scene->add_child(portions[v]);
        }
        scene->add_child(stopper);
        // The spoken file carries the page's language as its suffix, so both variants must be in
        // the library.
        for (auto& veg : PlateVeg::VEGETABLES)
            for (const char* lang : {"_cy", "_en"}) add_sound(std::string(veg.sound) + lang);
    }
    void start_plates(const std::string& language = "cy") {
        start(PlateVeg::TYPE, "swf/story/story_1", "", language);
    }
    // The cast is unchecked: call this only after start_plates has created the page.
    PlateVeg& page_() { return static_cast<PlateVeg&>(*page); }
    Point bowl_at(int v) { return {bowls[v - 1]->x(), bowls[v - 1]->y()}; }
    // Sixty below the centre is still on the plate, which reaches 80 down, but clear of the
    // vegetables drawn along its middle.
    Point plate_at(int p) { return {plates[p - 1]->x(), plates[p - 1]->y() + 60}; }
    // A portion of vegetable v carried from its bowl to `to` and let go there; then the name
    // has time to end.
    void carry(int v, Point to) {
        press(bowl_at(v));
        drag(bowl_at(v), to, 6);
        release(to);
        // Twelve ticks at 30 a second are 400 ms, longer than the 300 ms that add_sound gives a
        // sound.
        step(12);
    }
    // The list grows over the whole test, so its size is a running total and not the count for one
    // carry.
    std::vector<nlohmann::json> names() { return plays("talking"); }
};

}  // namespace

TEST(PlateVeg, StartsWithFullBowlsEmptyPlatesAndPortionsThatIgnoreThePointer) {
    PlateFixture f;
    // Moves the bowls off the full frame first, so that frame 1 afterwards can only come from the
    // page resetting them.
    for (auto& b : f.bowls) b->goto_and_stop(3);
    f.start_plates();
    for (int v = 1; v <= 4; ++v) {
        EXPECT_EQ(f.page_().bowl(v)->current_frame(), 1);
        EXPECT_FALSE(f.page_().portion(v)->mouse_enabled());
        EXPECT_FALSE(f.portions[v - 1]->child_at(1)->mouse_enabled());
        EXPECT_TRUE(f.page_().portion(v)->visible()) << "out of sight as drawn, not hidden";
        for (int p = 1; p <= 4; ++p) EXPECT_FALSE(f.page_().served(p, v)->visible());
    }
}

// The book's cases in the order a child might meet them, one plate and bowl state after each.
TEST(PlateVeg, ServingAndReturning) {
    PlateFixture f;
    f.start_plates();
    struct Step {
        const char* what;
        int vegetable;
        std::function<Point(PlateFixture&)> to;
        // A press takes the bowl one frame on and a return undoes it. Peas dropped on peas
        // therefore go from frame 2 to 3 while carried and end at 2 again.
        int bowl_frame_after;
        int served_on_plate_1;  // how many vegetables plate 1 shows
        // Total since the start of the test; a portion that goes back adds nothing to it.
        size_t names_spoken;
    } steps[] = {
        {"peas onto plate 1", 1, [](PlateFixture& f) { return f.plate_at(1); }, 2, 1, 1},
        {"peas onto peas go back, silent", 1, [](PlateFixture& f) { return f.plate_at(1); }, 2, 1, 1},
        {"between the plates: back", 1,
         [](PlateFixture&) {
             return Point{270, 250};
         },
         2, 1, 1},
        {"onto the bowls' row: back", 1,
         [](PlateFixture&) {
             return Point{500, 700};
         },
         2, 1, 1},
        {"spinach onto plate 1", 3, [](PlateFixture& f) { return f.plate_at(1); }, 2, 2, 2},
    };
    for (auto& s : steps) {
        f.carry(s.vegetable, s.to(f));
        EXPECT_FALSE(f.page_().carrying()) << s.what;
        EXPECT_EQ(f.page_().bowl(s.vegetable)->current_frame(), s.bowl_frame_after) << s.what;
        int shown = 0;
        for (int v = 1; v <= 4; ++v) shown += f.page_().served(1, v)->visible();
        EXPECT_EQ(shown, s.served_on_plate_1) << s.what;
        EXPECT_EQ(f.names().size(), s.names_spoken) << s.what;
        for (auto& p : f.portions) EXPECT_FALSE(p->visible()) << s.what;
    }
    auto serves = f.traced("plate_serve");
    // Steps 1, 2 and 5 end over plate 1. Step 2 is traced with served false because the peas are
    // already there, while the two releases off the plates leave no trace at all.
    ASSERT_EQ(serves.size(), 3u) << "only releases over a plate";
    EXPECT_EQ(serves[1]["plate"], "plate_1");
    EXPECT_EQ(serves[1]["vegetable"], "peas");
    EXPECT_EQ(serves[1]["served"], false);
    // Vegetable 3 is traced as lettice although its sound file is named spinach, so neither name
    // can be worked out from the other.
    EXPECT_EQ(serves[2]["vegetable"], "lettice");
    EXPECT_EQ(serves[2]["served"], true);
    EXPECT_EQ(f.names()[1]["file"], "spinach_sfx_cy");
}

TEST(PlateVeg, TheCarriedPortionFollowsTheFinger) {
    PlateFixture f;
    f.start_plates();
    f.press(f.bowl_at(2));
    ASSERT_TRUE(f.page_().carrying());
    // The bowl gives up its portion at the press, before it is known whether the portion will be
    // served.
    EXPECT_EQ(f.page_().bowl(2)->current_frame(), 2);
    f.drag(f.bowl_at(2), {600, 300}, 5);
    EXPECT_TRUE(f.portions[1]->visible());
    // Exact comparison works because the last move of the drag has k = 1 and lands on the target
    // itself.
    EXPECT_EQ(f.portions[1]->x(), 600);
    EXPECT_EQ(f.portions[1]->y(), 300);
    EXPECT_FALSE(f.portions[0]->visible());
    f.release({600, 300});
}

// Sixteen servings fill the four plates; a bowl of five frames gives four, then nothing.
TEST(PlateVeg, SixteenServingsFillThePlatesWithTheRightNames) {
    for (const char* lang : {"cy", "en"}) {
        PlateFixture f;
        f.start_plates(lang);
        // Each plate gets each vegetable once, so no portion goes back and each bowl steps from
        // frame 1 to frame 5.
        for (int p = 1; p <= 4; ++p)
            for (int v = 1; v <= 4; ++v) f.carry(v, f.plate_at(p));
        for (int p = 1; p <= 4; ++p)
            for (int v = 1; v <= 4; ++v) EXPECT_TRUE(f.page_().served(p, v)->visible()) << p << " " << v;
        auto names = f.names();
        ASSERT_EQ(names.size(), 16u);
        const char* want[] = {"peas_sfx_", "carrots_sfx_", "spinach_sfx_", "cauliflower_sfx_"};
        // Plates are filled one after another in vegetable order, so the names repeat in fours:
        // index 5 gives 5 % 4 = 1, the carrots.
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(names[i]["file"], want[i % 4] + std::string(lang));
        for (int v = 1; v <= 4; ++v) EXPECT_EQ(f.page_().bowl(v)->current_frame(), 5);
        f.press(f.bowl_at(1));
        EXPECT_FALSE(f.page_().carrying()) << "an empty bowl gives nothing";
        f.release(f.bowl_at(1));
        EXPECT_EQ(f.page_().bowl(1)->current_frame(), 5);
    }
}

TEST(PlateVeg, ABowlPressNeverTurnsThePage) {
    PlateFixture f;
    f.start_plates();
    f.press(f.bowl_at(4));
    // Goes 500 to the left, as far as the page drag further down, so what keeps the page still is
    // that this drag starts on a bowl.
    f.drag(f.bowl_at(4), {f.bowl_at(4).x - 500, f.bowl_at(4).y}, 10);
    f.release({f.bowl_at(4).x - 500, f.bowl_at(4).y});
    // One second of ticks, enough for a page turn started by the release to show up as a request.
    f.step(30);
    EXPECT_TRUE(f.requests.empty());
    EXPECT_EQ(f.page->x(), 0);
    // A press off the bowls drags the page as anywhere.
    f.press({600, 700});
    f.drag({600, 700}, {100, 700}, 10);
    f.release({100, 700});
    f.step(2);
    EXPECT_EQ(f.requests.size(), 1u);
}

// A release that something stopped on its way still ends the carry: back to the bowl.
TEST(PlateVeg, AReleaseStoppedOnItsWayPutsThePortionBack) {
    PlateFixture f;
    // The portion ignores the pointer, so the release lands on the stopper beneath it, and
    // stopping it there keeps it from listeners higher up.
    Connection stop = f.stopper->add_event_listener(pointer::UP, [](Event& e) { e.stop_propagation(); });
    f.start_plates();
    f.carry(2, {f.stopper->x(), f.stopper->y()});
    EXPECT_FALSE(f.page_().carrying());
    EXPECT_EQ(f.page_().bowl(2)->current_frame(), 1);
    EXPECT_FALSE(f.portions[1]->visible());
}

TEST(PlateVeg, CleanUpLeavesNoRegistration) {
    PlateFixture f;
    // Counted before the page exists, so equal numbers after cleanUp mean that the page took back
    // what it had registered.
    const size_t ticks = f.platform.scheduler().tick_listener_count();
    const size_t stage = f.platform.stage().event_listener_count();
    f.start_plates();
    // Clean-up comes in the middle of a carry, so it has to end the carry as well as remove the
    // listeners.
    f.press(f.bowl_at(1));
    ASSERT_TRUE(f.page_().carrying());
    f.page->cleanUp();
    EXPECT_FALSE(f.page_().carrying());
    EXPECT_EQ(f.platform.scheduler().tick_listener_count(), ticks);
    EXPECT_EQ(f.platform.stage().event_listener_count(), stage);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.bowls[i]->event_listener_count(), 0u);
        EXPECT_EQ(f.plates[i]->event_listener_count(), 0u);
    }
    f.release(f.plate_at(1));
    EXPECT_TRUE(f.traced("plate_serve").empty());
}

// What the bundle lacks is left out, with one log line each; the rest plays.
TEST(PlateVeg, MissingObjectsLeaveTheirPartOut) {
    struct Case {
        const char* what;
        // Applied before start_plates, because the page reports a missing object while it starts,
        // before any carry.
        std::function<void(PlateFixture&)> spoil;
        const char* logged;
        int vegetable;
        int plate;
        // False only where the carried vegetable is the one its plate lacks; the other cases play
        // a pair that is still whole.
        bool served;
    } cases[] = {
        {"no carrot bowl", [](PlateFixture& f) { f.scene->remove_child(f.bowls[1].get()); }, "carrot_bowl", 1,
         1, true},
        {"no carried peas", [](PlateFixture& f) { f.scene->remove_child(f.portions[0].get()); }, "peas_mouse",
         2, 1, true},
        {"no plate 2", [](PlateFixture& f) { f.scene->remove_child(f.plates[1].get()); }, "plate_2", 1, 1,
         true},
        {"plate 3 without carrot",
         [](PlateFixture& f) { f.plates[2]->remove_child(f.plates[2]->child_by_name("carrot")); },
         "plate_3 has no carrot", 2, 3, false},
    };
    for (auto& c : cases) {
        // Must exist before the page starts, or the line about the missing object would be missed.
        test::LogCapture log;
        PlateFixture f;
        c.spoil(f);
        f.start_plates();
        EXPECT_EQ(log.count_containing({"PlateVeg", c.logged}), 1u) << c.what;
        f.carry(c.vegetable, f.plate_at(c.plate));
        EXPECT_EQ(f.names().size(), c.served ? 1u : 0u) << c.what;
        // A serving leaves the bowl one portion down at frame 2; a refused one brings it back to
        // frame 1.
        EXPECT_EQ(f.page_().bowl(c.vegetable)->current_frame(), c.served ? 2 : 1) << c.what;
        EXPECT_FALSE(f.page_().carrying()) << c.what;
    }
}
