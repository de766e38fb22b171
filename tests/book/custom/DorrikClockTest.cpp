/*
 * Drives a DorrikClock page with simulated pointer input and checks what planting, watering,
 * leaving and missing clips do to it. ClockFixture builds the clips, start_clock() creates the
 * page through the registry, stages and initialises it, and the drag and tap helpers feed the
 * platform's input and advance its ticks. Results are read from the page's mounds, from clip
 * frames, and from `vars` together with the captured store trace. start_clock() must run before
 * any helper that goes through `clock`. Seeds are looked up in the fixture's own scene, so tests
 * that pass another bundle reach them by position.
 */
#include "CustomPageFixture.hpp"
#include "book/custom/DorrikClock.hpp"
#include "platform/input/PointerEvent.hpp"
#include "support/LogCapture.hpp"

using namespace llyfr;
using namespace llyfr::book;
using json = nlohmann::json;

namespace {

constexpr double MOUND_W = 100, MOUND_H = 60, SEED = 40;

// A small clock bundle made in code: mound k a 100 x 60 box of three frames, in two rows of
// five, 20 px apart, with its plant (`seed`, 37 frames, and its three kind clips of ten) and
// its `water` (14 frames); seed k a 40 x 40 box along the bottom.
struct ClockFixture : test::CustomPageFixture {
    std::shared_ptr<DorrikClock> clock;

    explicit ClockFixture(double fps = 30) : CustomPageFixture(fps) { build(*scene); }

    // The row comes from integer division and the column from the remainder: mound 7 has 6 % 5 = 1
    // and 6 / 5 = 1, so it lies at (220, 350). Dividing as doubles would give each mound its own
    // height.
    static Point mound_at(int k) { return {100 + (k - 1) % 5 * (MOUND_W + 20), 100 + (k - 1) / 5 * 250.0}; }
    static Point seed_at(int k) { return {60 + (k - 1) * 90.0, 650}; }

    // Static, so that a test can fill a scene of its own; `mounds` picks which mounds exist, while
    // the ten seeds are always added. Seeds go in after the mounds and so lie above them: a press
    // where both lie must reach the seed, or a seed resting on a mound could not be picked up
    // again. The plant and water clips hold no shapes, which keeps a mound's box at 100 x 60.
    static void build(Clip& in, const std::vector<int>& mounds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                      bool with_water = true) {
        for (int k : mounds) {
            auto m = std::make_shared<Clip>(3);
            m->set_name("mound" + std::to_string(k));
            m->add_child(test::BoxFactory(MOUND_W, MOUND_H, 0x806040).create());
            auto plant = std::make_shared<Clip>(37);
            plant->set_name("seed");
            for (const char* kind : Mound::KIND_CLIPS) {
                // One frame for each seed number: planting seed k puts the kind clips on frame k.
                auto c = std::make_shared<Clip>(10);
                c->set_name(kind);
                plant->add_child(c);
            }
            m->add_child(plant);
            if (with_water) {
                auto water = std::make_shared<Clip>(14);
                water->set_name("water");
                m->add_child(water);
            }
            m->set_position(mound_at(k).x, mound_at(k).y);
            in.add_child(m);
        }
        for (int k = 1; k <= 10; ++k) {
            auto s = std::make_shared<Clip>();
            s->set_name("seed" + std::to_string(k));
            s->add_child(test::BoxFactory(SEED, SEED, 0x40A040).create());
            s->set_position(seed_at(k).x, seed_at(k).y);
            in.add_child(s);
        }
    }
    // The trace from here on: the store's first-start writes are not the page's.
    void start_clock(std::shared_ptr<Clip> bundle = nullptr) {
        // With a bundle given, the scene built by the constructor is left out of the page. A test
        // may call this a second time, and `clock` and the captured trace then belong to the new
        // visit while `vars` carries over.
        platform.trace().clear_captured();
        book::PageContext ctx;
        ctx.asset_swf = bundle ? bundle : root;
        ctx.page_xml = std::make_shared<const book::PageDescription>(book::PageDescription::parse(
            "<settings><page type=\"DorrikClock\"/></settings>", "swf/story/clock_game_cy.xml"));
        ctx.global_vars = &vars;
        ctx.language = "cy";
        clock = std::dynamic_pointer_cast<DorrikClock>(registry.create(DorrikClock::TYPE, platform));
        ASSERT_TRUE(clock);
        platform.stage().add_child(clock);
        clock->init(ctx);
    }
    // Goes through the page's own mound, so it finds the right clip whichever bundle was given,
    // unlike seed(), which searches the fixture's scene.
    Clip& mound_clip(int k) { return clock->mound(k)->mc(); }
    Clip& plant(int k) { return *mound_clip(k).find_as<Clip>("seed"); }
    Clip* seed(int k) { return scene->find_as<Clip>("seed" + std::to_string(k)); }

    // A finger on seed k (or at `from`), moved through `path` a tick a point, lifted at the
    // last point.
    void drag(Point from, const std::vector<Point>& path) {
        // The pointer is moved before the press so that the press lands on the target. A step
        // follows the press, each move and the release, which lets the page handle each of them in
        // a tick of its own. With an empty path the seed is let go where it was taken.
        platform.input().move(from);
        platform.input().press(from);
        step();
        for (auto& p : path) {
            platform.input().move(p);
            step();
        }
        platform.input().release(path.empty() ? from : path.back());
        step();
    }
    // The press is at the seed's middle, but the page brings the seed's origin to the pointer, so
    // the points in `path` are origins: a last point of (520, 420) leaves x() at 520 and y() at
    // 420. The start is read from the clip, which may have been moved already.
    void drag_seed(int k, const std::vector<Point>& path) {
        Clip* s = seed(k);
        drag({s->x() + SEED / 2, s->y() + SEED / 2}, path);
    }
    // Where seed k's origin must be to lie over the middle of mound m.
    static Point over_mound(int m) { return {mound_at(m).x + 30, mound_at(m).y + 10}; }
    void plant_seed(int k, int m) { drag_seed(k, {over_mound(m)}); }
    void tap_mound(int k) {
        // The point lies 10 px in from the mound's left edge. A seed dropped at over_mound()
        // covers 30 to 70 across, so it never takes this tap in the mound's place.
        test::tap(platform, {mound_at(k).x + 10, mound_at(k).y + 50});
        step(12);
    }
    size_t mound_writes() {
        size_t n = 0;
        // Each comparison adds 0 or 1. A trace line without a "key" yields a null there, which
        // compares unequal and counts as 0.
        for (auto& line : platform.trace().captured()) n += json::parse(line)["key"] == "mound_array";
        return n;
    }
    static StoreValue record(int id, int growth, int seed) {
        StoreValue::Record r;
        r.emplace("id", StoreValue(id));
        r.emplace("growth", StoreValue(growth));
        r.emplace("seedId", StoreValue(seed));
        return r;
    }
    // The saved list: every mound empty but those given as {id, growth, seed}.
    static StoreValue::List list_with(std::vector<std::array<int, 3>> changed, std::vector<int> ids = {}) {
        // The order of the result follows `ids`, not `changed`, so tests may list their changes in
        // any order. Where two changes name the same mound the later one wins, and a change whose
        // id is not in `ids` is dropped. Passing `ids` describes a page that lacks some mounds,
        // since those have no record at all.
        if (ids.empty()) ids = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        StoreValue::List out;
        for (int id : ids) {
            std::array<int, 3> r{id, 0, 0};
            for (auto& c : changed)
                if (c[0] == id) r = c;
            out.push_back(record(r[0], r[1], r[2]));
        }
        return out;
    }
};

}  // namespace

TEST(DorrikClock, SeedsPlantInTheFirstEmptyMoundTheyCover) {
    struct Case {
        const char* what;
        std::function<void(ClockFixture&)> act;
        std::function<void(ClockFixture&)> expect;
    } cases[] = {
        {"a seed over an empty mound lights it, and it goes out when the seed moves on",
         [](ClockFixture& f) {
             // Mound 1 is planted first so that the same drag can pass over both sorts: the empty
             // mound goes from frame 1 to 2 and back, the planted one stays on 3.
             f.plant_seed(1, 1);
             Clip* s = f.seed(2);
             f.platform.input().move({s->x() + 5, s->y() + 5});
             f.platform.input().press({s->x() + 5, s->y() + 5});
             f.step();
             f.platform.input().move(ClockFixture::over_mound(2));
             f.step();
             EXPECT_EQ(f.mound_clip(2).current_frame(), 2);
             f.platform.input().move(ClockFixture::over_mound(1));
             f.step();
             EXPECT_EQ(f.mound_clip(2).current_frame(), 1);
             EXPECT_EQ(f.mound_clip(1).current_frame(), 3) << "a planted mound keeps its frame";
             // Its lower edge on mound 3's upper edge: touching is not covering.
             Point touch = ClockFixture::mound_at(3);
             // Mound 3 starts at y = 100, so a 40 px seed at y = 60 ends exactly on its edge and
             // must not light it. One pixel lower, at 61, the two overlap by a single row and the
             // mound lights.
             f.platform.input().move({touch.x + 30, touch.y - SEED});
             f.step();
             EXPECT_EQ(f.mound_clip(3).current_frame(), 1);
             f.platform.input().move({touch.x + 30, touch.y - SEED + 1});
             f.step();
             EXPECT_EQ(f.mound_clip(3).current_frame(), 2);
             f.platform.input().release({touch.x + 30, touch.y - SEED + 1});
             f.step();
         },
         [](ClockFixture& f) {
             EXPECT_EQ(f.clock->mound(3)->seedId(), 2);
             EXPECT_EQ(f.vars.getMounds(), ClockFixture::list_with({{1, 1, 1}, {3, 1, 2}}));
         }},
        {"a drop over mounds 4 and 5 plants 4 only",
         [](ClockFixture& f) {
             // 10 px over each.
             Point between{ClockFixture::mound_at(5).x - 30, ClockFixture::mound_at(5).y + 10};
             // Mound 4 spans 460 to 560 and mound 5 starts at 580, so a seed at 550 reaches to 590
             // and overlaps both by the same 10 px. With the overlaps equal, the lower number
             // decides.
             f.drag_seed(3, {between});
         },
         [](ClockFixture& f) {
             EXPECT_EQ(f.clock->mound(4)->growth(), 1);
             EXPECT_EQ(f.clock->mound(4)->seedId(), 3);
             EXPECT_EQ(f.mound_clip(4).current_frame(), 3);
             EXPECT_EQ(f.clock->mound(5)->growth(), 0);
             EXPECT_EQ(f.mound_clip(5).current_frame(), 1) << "no mound stays lit after the drop";
             EXPECT_EQ(f.seed(3), nullptr) << "the planted seed leaves the page";
             EXPECT_EQ(f.plant(4).current_frame(), 2);
             EXPECT_EQ(f.vars.getMounds(), ClockFixture::list_with({{4, 1, 3}}));
         }},
        {"a seed dropped on a planted mound stays there and can be picked up again",
         [](ClockFixture& f) {
             f.plant_seed(1, 6);
             f.plant_seed(2, 6);
             EXPECT_EQ(f.seed(2)->x(), ClockFixture::over_mound(6).x);
             EXPECT_EQ(f.seed(2)->y(), ClockFixture::over_mound(6).y);
             // This press lands on the seed, not on the planted mound beneath it. Were the mound
             // to take it, mound 6 would be watered and saved with growth 2 in place of the 1
             // expected below.
             f.drag({f.seed(2)->x() + 5, f.seed(2)->y() + 5}, {ClockFixture::over_mound(7)});
         },
         [](ClockFixture& f) {
             EXPECT_EQ(f.vars.getMounds(), ClockFixture::list_with({{6, 1, 1}, {7, 1, 2}}));
         }},
        {"a drop where no mound lies leaves the seed there",
         [](ClockFixture& f) {
             // The first point still overlaps mound 9, which ends at y = 410, by 10 px; the
             // second, at 420, is clear of it. A mound that was only passed over must not be
             // planted or saved.
             f.drag_seed(5, {{500, 400}, {520, 420}});
         },
         [](ClockFixture& f) {
             EXPECT_EQ(f.seed(5)->x(), 520);
             EXPECT_EQ(f.seed(5)->y(), 420);
             EXPECT_EQ(f.mound_writes(), 0u);
         }},
        {"\"seed10\" is kind 10 and \"mound10\" mound 10", [](ClockFixture& f) { f.plant_seed(10, 10); },
         [](ClockFixture& f) {
             // Two digits matter here: a number taken from the last character of either name would
             // be 0.
             EXPECT_EQ(f.clock->mound(10)->seedId(), 10);
             for (const char* kind : Mound::KIND_CLIPS)
                 EXPECT_EQ(f.plant(10).find_as<Clip>(kind)->current_frame(), 10) << kind;
             EXPECT_EQ(f.vars.getMounds(), ClockFixture::list_with({{10, 1, 10}}));
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClockFixture f;
        f.start_clock();
        f.step();
        c.act(f);
        c.expect(f);
    }
}

TEST(DorrikClock, EachPressWatersAPlantedMoundUpToItsLimitAndIsSaved) {
    ClockFixture f;
    f.start_clock();
    f.step();
    // The press is saved even though no growth changes, so the write count rises by one while the
    // list stays all zeros and the plant stays on its first frame.
    f.tap_mound(2);
    EXPECT_EQ(f.mound_writes(), 1u) << "an empty mound changes nothing but is saved";
    EXPECT_EQ(f.vars.getMounds(), ClockFixture::list_with({}));
    EXPECT_EQ(f.plant(2).current_frame(), 1);

    f.plant_seed(4, 2);
    f.step(12);
    Clip& water = *f.mound_clip(2).find_as<Clip>("water");
    EXPECT_EQ(f.plant(2).current_frame(), 2);
    // The plant's resting frame after each press. Planting gives growth 1 on frame 2; the presses
    // then bring growth 2, 3, 4 and 5 on frames 3, 11, 19 and 28. The fifth finds the mound at its
    // limit, so frame and growth stay, yet the press is still written.
    const int stops[] = {3, 11, 19, 28, 28};
    for (int tap = 0; tap < 5; ++tap) {
        SCOPED_TRACE(tap + 1);
        const size_t writes = f.mound_writes();
        f.tap_mound(2);
        EXPECT_EQ(f.plant(2).current_frame(), stops[tap]);
        EXPECT_FALSE(f.plant(2).is_playing());
        EXPECT_EQ(f.mound_writes(), writes + 1);
        EXPECT_EQ(f.clock->mound(2)->growth(), std::min(tap + 2, Mound::MAX_GROWTH));
        EXPECT_EQ(f.mound_clip(2).current_frame(), 3);
        if (tap < 4) {
            // After the steps in tap_mound() the watering may be running or already back at its
            // start, so both are accepted here. The eight further steps must see it finished.
            EXPECT_TRUE(water.is_playing() || water.current_frame() == 1);
            f.step(8);
            EXPECT_EQ(water.current_frame(), 1) << "a watering ends back on its first frame";
            EXPECT_FALSE(water.is_playing());
        } else {
            EXPECT_FALSE(water.is_playing()) << "the fifth press pours nothing";
        }
    }
    EXPECT_EQ(f.vars.getMounds(), ClockFixture::list_with({{2, 5, 4}}));
}

TEST(DorrikClock, AReleaseStoppedAboveThePageStillDropsTheSeed) {
    ClockFixture f;
    f.start_clock();
    // Something above the page that keeps the releases it takes.
    auto lid = std::make_shared<Clip>();
    lid->add_child(test::BoxFactory(1024, 200, 0xFFFFFF).create());
    // The lid covers y from 80 to 280, which takes in the whole upper row of mounds but not the
    // seeds at 650. The press therefore reaches the seed, while the release over mound 3 lands on
    // the lid and goes no further.
    lid->set_position(0, 80);
    f.platform.stage().add_child(lid);
    auto stop = lid->add_event_listener(pointer::UP, [](Event& e) { e.stop_propagation(); });
    f.step();
    f.plant_seed(1, 3);
    EXPECT_EQ(f.clock->mound(3)->growth(), 1);
    EXPECT_FALSE(f.clock->state().clickedSeed);
    f.step(5);
    // Still one write after further ticks: the drop is handled once and not again on each tick
    // that finds the button up.
    EXPECT_EQ(f.mound_writes(), 1u);
}

TEST(DorrikClock, EveryVisitStartsEmptyWhileTheStoreKeepsTheList) {
    ClockFixture f;
    f.vars.saved_data()->set("mound_array", "not a list");
    f.vars.init();
    f.start_clock();
    f.step();
    f.plant_seed(1, 1);
    f.tap_mound(1);
    const auto saved = ClockFixture::list_with({{1, 2, 1}});
    EXPECT_EQ(f.vars.getMounds(), saved) << "what the store held is written over, never read";
    f.clock->cleanUp();
    // The old page leaves the stage before the next is added, so input reaches the new visit only.
    // `vars` is kept, which is what lets the second half compare the saved list with an empty
    // page.
    f.platform.stage().remove_child(f.clock.get());

    auto again = std::make_shared<Clip>();
    auto scene = std::make_shared<Clip>(50);
    scene->set_name("scene");
    again->add_child(scene);
    ClockFixture::build(*scene);
    f.start_clock(again);
    f.step();
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(f.clock->mound(k)->growth(), 0);
        EXPECT_EQ(f.mound_clip(k).current_frame(), 1);
        EXPECT_NE(scene->find("seed" + std::to_string(k)), nullptr);
    }
    // Starting the second visit must not write its empty mounds over the list; only a plant or a
    // press does that.
    EXPECT_EQ(f.vars.getMounds(), saved);
}

TEST(DorrikClock, OneScriptEndsTheSameAtThirtyAndSixtyTicks) {
    auto play = [](double fps) {
        ClockFixture f(fps);
        f.start_clock();
        // Waits are given in seconds, not ticks, so that both runs cover the same span: 0.3 s is 9
        // ticks at 30 and 18 at 60. step() would halve the time at the higher rate.
        f.platform.run_for(0.2);
        auto hold = [&](Point p, double seconds) {
            f.platform.input().move(p);
            f.platform.run_for(seconds);
        };
        for (auto [k, m] : {std::pair{1, 2}, {7, 9}, {10, 5}}) {
            Clip* s = f.seed(k);
            f.platform.input().move({s->x() + 5, s->y() + 5});
            f.platform.input().press({s->x() + 5, s->y() + 5});
            f.platform.run_for(0.1);
            hold({300, 400}, 0.3);
            hold(ClockFixture::over_mound(m), 0.3);
            f.platform.input().release(ClockFixture::over_mound(m));
            f.platform.run_for(0.5);
        }
        for (int tap = 0; tap < 3; ++tap) {
            f.platform.input().move({ClockFixture::mound_at(9).x + 10, ClockFixture::mound_at(9).y + 50});
            f.platform.input().press({ClockFixture::mound_at(9).x + 10, ClockFixture::mound_at(9).y + 50});
            f.platform.run_for(0.1);
            f.platform.input().release({ClockFixture::mound_at(9).x + 10, ClockFixture::mound_at(9).y + 50});
            // A full second lets plant and water come to rest before the next press, so the frames
            // gathered at the end are resting frames and can be compared between the two rates.
            f.platform.run_for(1);
        }
        std::vector<int> frames;
        for (int k = 1; k <= 10; ++k) {
            frames.push_back(f.mound_clip(k).current_frame());
            frames.push_back(f.plant(k).current_frame());
            frames.push_back(f.mound_clip(k).find_as<Clip>("water")->current_frame());
        }
        return std::pair{frames, f.vars.getMounds()};
    };
    auto at30 = play(30);
    // Mound 9 has growth 4: 1 from planting and 3 from the taps. The other two were only planted.
    EXPECT_EQ(at30.second, ClockFixture::list_with({{2, 1, 1}, {9, 4, 7}, {5, 1, 10}}));
    auto at60 = play(60);
    EXPECT_EQ(at60.first, at30.first);
    EXPECT_EQ(at60.second, at30.second);
}

TEST(DorrikClock, CleanUpLeavesNothingRegisteredAndForgetsTheHeldSeed) {
    ClockFixture f;
    const size_t ticks = f.platform.scheduler().tick_listener_count();
    const size_t calls = f.platform.scheduler().pending_call_count();
    const size_t tweens = f.platform.tweens().active_count();
    f.start_clock();
    // One listener for the drag, ten for the plants and ten for the `water` clips. The counts
    // above are taken before the page starts, so cleanUp() has to bring each back to that level.
    EXPECT_EQ(f.platform.scheduler().tick_listener_count(), ticks + 21);
    f.step();
    Clip* s = f.seed(1);
    f.platform.input().move({s->x() + 5, s->y() + 5});
    f.platform.input().press({s->x() + 5, s->y() + 5});
    f.step();
    f.clock->cleanUp();
    EXPECT_EQ(f.platform.scheduler().tick_listener_count(), ticks);
    EXPECT_EQ(f.platform.scheduler().pending_call_count(), calls);
    EXPECT_EQ(f.platform.tweens().active_count(), tweens);
    EXPECT_FALSE(f.clock->state().clickedSeed);
    const Point left_at{s->x(), s->y()};
    // The button is still down from before cleanUp(). Move, release and tap follow the order that
    // would otherwise drag, plant and water, and neither the seed nor the store may change.
    f.platform.input().move(ClockFixture::over_mound(1));
    f.step();
    f.platform.input().release(ClockFixture::over_mound(1));
    f.step();
    f.tap_mound(1);
    EXPECT_EQ(Point(s->x(), s->y()), left_at);
    EXPECT_EQ(f.mound_writes(), 0u);
}

TEST(DorrikClock, MissingPartsAreLeftOutWithOneLineEach) {
    test::LogCapture log;
    ClockFixture f;
    auto bundle = std::make_shared<Clip>();
    auto scene = std::make_shared<Clip>(50);
    scene->set_name("scene");
    bundle->add_child(scene);
    ClockFixture::build(*scene, {1, 2, 4, 5, 6, 7, 8, 9, 10}, false);
    // Parts are removed at three depths: a kind clip inside a plant, a whole plant, and a seed of
    // the scene. Mound 3 is never built, and no mound has `water`.
    scene->find_as<Clip>("mound2.seed")->remove_child(scene->find("mound2.seed.flowerHead"));
    scene->find_as<Clip>("mound8")->remove_child(scene->find("mound8.seed"));
    scene->remove_child(scene->find("seed6"));
    f.start_clock(bundle);
    EXPECT_EQ(log.count_containing({"clock_game_cy.xml", "scene.mound3"}), 1u);
    EXPECT_EQ(log.count_containing({"clock_game_cy.xml", "scene.seed6"}), 1u);
    EXPECT_EQ(log.count_containing({"clock_game_cy.xml", "mound5", "water"}), 1u);
    EXPECT_EQ(log.count_containing({"clock_game_cy.xml", "mound2.seed", "flowerHead"}), 1u);
    EXPECT_EQ(log.count_containing({"clock_game_cy.xml", "mound8"}), 2u) << "its plant and its can";
    // Nine mounds less mound 8, which has no plant, make eight checks; without `water` clips
    // nothing is added for them.
    EXPECT_EQ(f.platform.scheduler().tick_listener_count(), 1u + 8u) << "the drag and the plants' checks";
    f.step();
    // The start is given by position because seed() would find the clip in the fixture's own
    // scene, which this page does not show.
    f.drag({ClockFixture::seed_at(2).x + 5, ClockFixture::seed_at(2).y + 5}, {ClockFixture::over_mound(2)});
    f.tap_mound(2);
    EXPECT_EQ(f.plant(2).current_frame(), 3);
    // A mound without its plant still takes a seed and its waterings.
    f.drag({ClockFixture::seed_at(3).x + 5, ClockFixture::seed_at(3).y + 5}, {ClockFixture::over_mound(8)});
    f.tap_mound(8);
    EXPECT_EQ(f.vars.getMounds(),
              ClockFixture::list_with({{2, 2, 2}, {8, 2, 3}}, {1, 2, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(DorrikClock, ABundleWithoutMoundsIsInert) {
    ClockFixture f;
    auto bundle = std::make_shared<Clip>();
    auto scene = std::make_shared<Clip>(50);
    scene->set_name("scene");
    bundle->add_child(scene);
    ClockFixture::build(*scene, {});
    f.start_clock(bundle);
    f.step();
    // With mounds present this drop would overlap mound 2, which spans 220 to 320 across and 100
    // to 160 down. The tap then falls on the seed where it was left.
    f.drag({ClockFixture::seed_at(1).x + 5, ClockFixture::seed_at(1).y + 5}, {{300, 150}});
    test::tap(f.platform, {310, 160});
    f.step(30);
    EXPECT_EQ(f.mound_writes(), 0u);
    EXPECT_EQ(f.vars.getMounds(), StoreValue::List{});
}
