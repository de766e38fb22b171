/*
 * Checks a page that reveals ten rooms after random waits, each with its bone when the matching
 * stored slot is set, then plays a closing clip and may ask for the next page. BonesFixture builds
 * the scene, the sounds and the page description; a test fills the bone slots first, starts the
 * page with start_bones and then moves the clock with step or run_for. Results are read back from
 * three places: the captured trace (rooms, sounds), the page requests, and the page's own
 * bones_state. Most timing checks allow one tick of lateness, since the page can only act on a
 * tick.
 */
#include <set>

#include "CustomPageFixture.hpp"
#include "book/custom/DorrikBones.hpp"
#include "book/sound/SoundControl.hpp"
#include "support/LogCapture.hpp"
#include "support/Traced.hpp"

using namespace llyfr;
using namespace llyfr::book;
using json = nlohmann::json;

namespace {

// The longest run with all bones found takes about 4.5 s for the rooms, 2 s of waiting, 1.5 s of
// congratulation and 1 s more: 9 s. The run_for times below are chosen against that sum.
constexpr double INTRO_MS = 3000, WELL_DONE_MS = 1500, STILL_MORE_MS = 1200;
// Names without a language. The sounds are registered, and show up in the trace, with "_cy" or
// "_en" added, while current_talking() gives the bare name.
const std::string INTRO = DorrikBones::INTRO_CLIP, WELL_DONE = DorrikBones::WELL_DONE_CLIP,
                  STILL_MORE = DorrikBones::STILL_MORE_CLIP;

// Ten rooms of two frames (empty, with its bone) in two rows, and the title.
struct BonesFixture : test::CustomPageFixture {
    // rooms[k - 1] is the clip room_k, so the index here equals the bone slot that the room's
    // dorrik_result names.
    std::vector<std::shared_ptr<Clip>> rooms;
    std::shared_ptr<Clip> title = part("dorrik_title", 400, 20);
    // The same requests as in `requests`, each with the scheduler time at which it came, for the
    // tests that measure the last wait.
    std::vector<std::pair<double, NewPageObject>> timed_requests;

    // With `with_well_done` false the congratulation is missing in both languages, while the other
    // clips stay.
    explicit BonesFixture(double fps = 30, uint64_t seed = 1, bool with_well_done = true)
        : CustomPageFixture(fps, seed) {
        // Five rooms to a row, 170 px apart, the second row 260 px lower: room_7 has k - 1 = 6, so
        // x = 140 + 1 * 170 = 310 and y = 120 + 260 = 380.
        for (int k = 1; k <= 10; ++k)
            rooms.push_back(part(("room_" + std::to_string(k)).c_str(), 140 + (k - 1) % 5 * 170,
                                 120 + (k - 1) / 5 * 260));
        for (const char* lang : {"cy", "en"}) {
            add_sound(INTRO + "_" + lang, INTRO_MS);
            if (with_well_done) add_sound(WELL_DONE + "_" + lang, WELL_DONE_MS);
            add_sound(STILL_MORE + "_" + lang, STILL_MORE_MS);
        }
    }
    // The room entries, one a line from line 2: entry k names `path(k)` with result k - 1.
    static std::string rooms_xml(const std::function<std::string(int)>& entry = {}) {
        // The line break after the opening tag matters: start() puts the page element on the same
        // first line, so entry k stands on line k + 1 of the description, and the log checks rely
        // on it.
        std::string out = "<anims>\n";
        // An empty `entry` gives the plain, correct entries; a given one returns its element
        // without the line break, which is added here.
        for (int k = 1; k <= 10; ++k)
            out += entry ? entry(k) + "\n"
                         : "<anim object_path=\"scene.room_" + std::to_string(k) +
                               "\" auto_play=\"false\" dorrik_result=\"" + std::to_string(k - 1) + "\"/>\n";
        return out + "</anims>";
    }
    void start_bones(const std::string& language = "cy", const std::string& body = rooms_xml()) {
        start(DorrikBones::TYPE, "swf/story/bones", "", language, body);
        // Added once start() has already run the page's init, so timed_requests holds only
        // requests made after that.
        page->add_event_listener(NewPageEvent::NEW_PAGE, [this](Event& e) {
            timed_requests.emplace_back(platform.scheduler().now(),
                                        static_cast<NewPageEvent&>(e).event_object);
        });
    }
    // The cast holds only once start_bones has made the page, as that registers it under
    // DorrikBones::TYPE.
    DorrikBones& bones() { return static_cast<DorrikBones&>(*page); }
    std::vector<json> events(const std::string& kind) { return test::traced(platform.trace(), kind); }
    std::vector<std::string> talking() {
        std::vector<std::string> out;
        for (auto& p : plays("talking")) out.push_back(p["file"]);
        return out;
    }
    // Steps until `done` holds (at most `seconds`); false when it never did.
    bool step_until(const std::function<bool()>& done, double seconds = 15) {
        // `done` is tested before each step, so a condition that already holds costs no tick, and
        // once more after the last step. At 30 ticks a second the default limit is 450 steps.
        for (int i = 0; i < seconds * platform.scheduler().ticks_per_second(); ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }
    // Fits only pages whose ten entries all make a room; it is used where that is so.
    bool settled() { return bones().bones_state().dorrik_bone_count == 10; }
};

}  // namespace

TEST(DorrikBones, RoomsShowTheStoredBonesAndTheEndDependsOnThemAll) {
    struct Case {
        const char* what;
        std::vector<int> found;
        bool reset;
        bool to_clock;
    } cases[] = {
        {"none", {}, false, false},
        {"slot 3 only", {3}, false, false},
        {"nine", {0, 1, 2, 3, 4, 5, 6, 7, 8}, false, false},
        {"all ten", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false, true},
        {"ten, then reset", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, true, false},
    };
    for (auto& c : cases)
        for (const std::string lang : {"cy", "en"}) {
            SCOPED_TRACE(std::string(c.what) + " " + lang);
            BonesFixture f;
            for (int slot : c.found) f.vars.set_bone_array(slot);
            if (c.reset) f.vars.reset_bones();
            f.start_bones(lang);
            // Longer than the 9 s the full ending needs, so a missing request is a real absence
            // and not one still to come.
            f.platform.run_for(11);
            const std::set<int> found(c.found.begin(), c.found.end());
            for (int k = 1; k <= 10; ++k) {
                Clip& room = *f.rooms[size_t(k - 1)];
                const bool has = !c.reset && found.count(k - 1);
                EXPECT_EQ(room.current_frame(), has ? 2 : 1) << room.name();
                EXPECT_TRUE(room.visible());
                EXPECT_DOUBLE_EQ(room.scale_x(), 1);
                // The property is looked for by its presence: a room without its bone must not
                // carry it at all.
                EXPECT_EQ(room.property(DorrikBones::BONE_FOUND) != nullptr, has);
            }
            EXPECT_EQ(f.title->current_frame(), lang == "en" ? 2 : 1);
            // The whole list is compared, so a third clip, a wrong order or the other language's
            // file fails too.
            EXPECT_EQ(f.talking(),
                      (std::vector<std::string>{INTRO + "_" + lang,
                                                (c.to_clock ? WELL_DONE : STILL_MORE) + "_" + lang}));
            if (c.to_clock) {
                ASSERT_EQ(f.requests.size(), 1u);
                // This path is not among the fixture's page nodes, so the page has to name it
                // itself rather than take the next node.
                EXPECT_EQ(f.requests[0].page_path, "swf/story/clock_game");
                EXPECT_EQ(f.requests[0].page_tran, "fade_in");
                EXPECT_TRUE(f.requests[0].hide_toolbar);
                EXPECT_EQ(f.requests[0].trans_speed, 1);
            } else {
                EXPECT_TRUE(f.requests.empty());
            }
        }
}

TEST(DorrikBones, RoomsAppearWithTheirTweenAndTheEndKeepsItsWaits) {
    BonesFixture f;
    for (int slot = 0; slot < 10; ++slot) f.vars.set_bone_array(slot);
    f.start_bones();
    const double tick = f.platform.scheduler().tick_interval();
    // Every tick: a room is visible exactly once its appearance has been traced.
    double settled_at = -1;
    // The check runs before each step, starting with the moment right after the start, when no
    // room may be visible. The 6 s limit ends the loop if the rooms never settle.
    while (settled_at < 0) {
        std::set<std::string> appeared;
        for (auto& e : f.events("bones_room")) appeared.insert(e["object"]);
        for (int k = 1; k <= 10; ++k)
            ASSERT_EQ(f.rooms[size_t(k - 1)]->visible(),
                      appeared.count("scene.room_" + std::to_string(k)) == 1)
                << "room " << k << " at " << f.platform.scheduler().now();
        if (f.settled()) settled_at = f.platform.scheduler().now();
        ASSERT_LT(f.platform.scheduler().now(), 6) << "every room settles within 4.5 s";
        f.step();
    }
    for (auto& e : f.events("bones_room")) EXPECT_EQ(e["found"], true);

    // The intro is the first talking clip, so the second is the congratulation.
    ASSERT_TRUE(f.step_until([&] { return f.talking().size() == 2; }));
    const double clip_at = f.plays("talking")[1]["t"];
    // Trace times are rounded to the millisecond.
    EXPECT_GE(clip_at, settled_at + 2 - 1e-3);
    // At 30 ticks a second the clip may start from 2 s to just under 2.033 s after the rooms
    // settle. Taking 1 ms off the bound keeps a start one whole tick late from slipping through by
    // rounding.
    EXPECT_LT(clip_at, settled_at + 2 + tick - 1e-3);

    ASSERT_TRUE(f.step_until([&] { return !f.timed_requests.empty(); }));
    double ended_at = -1;
    // Only a stop marked `ended` counts, the clip having played out; a clip cut short would give
    // the wrong start for the 1 s wait.
    for (auto& e : f.events("sound_stop"))
        if (e["file"] == WELL_DONE + "_cy" && e["ended"] == true) ended_at = e["t"];
    ASSERT_GT(ended_at, 0);
    EXPECT_GE(f.timed_requests[0].first, ended_at + 1 - 1e-3);
    EXPECT_LT(f.timed_requests[0].first, ended_at + 1 + tick - 1e-3);
}

TEST(DorrikBones, DelaysAreOneToFourSecondsAndFollowTheSeed) {
    auto appearances = [](double fps, uint64_t seed) {
        BonesFixture f(fps, seed);
        f.start_bones();
        // Past the longest wait of 4 s plus one tick, so all ten rooms are in the list, in the
        // order they appeared.
        f.platform.run_for(4.5);
        std::vector<std::pair<std::string, double>> out;
        for (auto& e : f.events("bones_room")) out.emplace_back(e["object"], e["t"]);
        return out;
    };
    // One page, restarted with 200 seeds: every room waits between 1 and 4 s.
    BonesFixture f;
    const double tick = f.platform.scheduler().tick_interval();
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        // Clearing the trace leaves only this round's rooms to count. The clock runs on from round
        // to round, so times are taken relative to t0.
        f.platform.trace().clear_captured();
        f.platform.random().seed(seed);
        const double t0 = f.platform.scheduler().now();
        f.start_bones();
        f.platform.run_for(4.1);
        auto rooms = f.events("bones_room");
        ASSERT_EQ(rooms.size(), 10u) << "seed " << seed;
        for (auto& e : rooms) {
            EXPECT_GE(e["t"].get<double>() - t0, 1 - 1e-6) << "seed " << seed;
            // A wait that ends between two ticks shows on the next one, hence the extra tick above
            // 4 s.
            EXPECT_LT(e["t"].get<double>() - t0, 4 + tick + 1e-6) << "seed " << seed;
        }
        // Both steps are needed before the next start: cleanUp ends the page's work, and removal
        // keeps old pages from piling up on the stage.
        f.page->cleanUp();
        f.platform.stage().remove_child(f.page.get());
    }

    auto first = appearances(30, 7);
    EXPECT_EQ(appearances(30, 7), first) << "one seed, one order";
    EXPECT_NE(appearances(30, 8), first);
    auto fast = appearances(60, 7);
    ASSERT_EQ(fast.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(fast[i].first, first[i].first);
        // The waits are the same but land on different ticks: one of 2.01 s shows at 2.033 s with
        // 30 ticks a second and at 2.017 s with 60.
        EXPECT_NEAR(fast[i].second, first[i].second, 1 / 30.0);
    }
}

TEST(DorrikBones, WithoutTheCongratulationThePageStays) {
    BonesFixture f(30, 1, false);
    for (int slot = 0; slot < 10; ++slot) f.vars.set_bone_array(slot);
    f.start_bones();
    // More than twice the length of a full run, so the page is seen to stay and not merely to be
    // late.
    f.platform.run_for(20);
    EXPECT_EQ(f.talking(), std::vector<std::string>{INTRO + "_cy"});
    EXPECT_TRUE(f.requests.empty());
}

TEST(DorrikBones, AfterLeavingNothingMoreHappens) {
    struct Case {
        const char* when;
        std::function<bool(BonesFixture&)> reached;
        // Added once `reached` holds, to leave in the middle of a phase: 1 s into the 2 s wait, or
        // 0.5 s into the clip or the wait after it.
        double then;  // seconds more
    } cases[] = {
        {"while the rooms appear", [](BonesFixture& f) { return f.platform.scheduler().now() >= 2; }, 0},
        {"in the 2 s wait", [](BonesFixture& f) { return f.settled(); }, 1},
        {"during the congratulation",
         [](BonesFixture& f) {
             return f.bones().bones_state().sound_control->current_talking() == WELL_DONE;
         },
         0.5},
        {"in the 1 s wait",
         [](BonesFixture& f) {
             auto& s = *f.bones().bones_state().sound_control;
             // The bare name stays current after the clip has ended, so the name together with
             // NOT_PLAYING marks the last wait.
             return s.current_talking() == WELL_DONE && s.talking_status() == SoundControl::NOT_PLAYING;
         },
         0.5},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.when);
        BonesFixture f;
        for (int slot = 0; slot < 10; ++slot) f.vars.set_bone_array(slot);
        // Counted before the page starts, so that cleanUp must bring each count back to exactly
        // this.
        const size_t ticks = f.platform.scheduler().tick_listener_count();
        const size_t calls = f.platform.scheduler().pending_call_count();
        const size_t tweens = f.platform.tweens().active_count();
        f.start_bones();
        ASSERT_TRUE(f.step_until([&] { return c.reached(f); }));
        f.platform.run_for(c.then);
        const size_t played = f.plays("talking").size() + f.plays("effects").size();
        auto shown = f.events("bones_room").size();
        f.page->cleanUp();
        EXPECT_EQ(f.platform.scheduler().tick_listener_count(), ticks);
        EXPECT_EQ(f.platform.scheduler().pending_call_count(), calls);
        EXPECT_EQ(f.platform.tweens().active_count(), tweens);
        // Longer than a whole run, so anything left scheduled would have fired by the end.
        f.platform.run_for(12);
        EXPECT_EQ(f.plays("talking").size() + f.plays("effects").size(), played);
        EXPECT_EQ(f.events("bones_room").size(), shown);
        EXPECT_TRUE(f.requests.empty());
    }
}

TEST(DorrikBones, BadRoomEntriesAreToldOnceAndCountedRight) {
    struct Case {
        const char* what;
        std::function<std::string(int)> entry;  // empty: the plain entry
        int rooms;
        bool to_clock;
        // Each fault: the one line naming its place, and what that line says.
        std::vector<std::pair<std::string, std::string>> logged;
    } cases[] = {
        {"two rooms naming nothing",
         [](int k) {
             // Entries 4 and 7 point at clips the scene lacks. The eight rooms left all have their
             // bones, and that is enough for the clock game: the total is the rooms made, not ten.
             const char* path = k == 4 ? "scene.cellar" : k == 7 ? "scene.attic" : nullptr;
             return "<anim object_path=\"" + (path ? std::string(path) : "scene.room_" + std::to_string(k)) +
                    "\" auto_play=\"false\" dorrik_result=\"" + std::to_string(k - 1) + "\"/>";
         },
         8,
         true,
         {{"bones_cy.xml:5:", "\"scene.cellar\" names nothing"},
          {"bones_cy.xml:8:", "\"scene.attic\" names nothing"}}},
        {"a result that does not read",
         [](int k) {
             return "<anim object_path=\"scene.room_" + std::to_string(k) +
                    "\" auto_play=\"false\" dorrik_result=\"" +
                    (k == 2 ? std::string("two") : std::to_string(k - 1)) + "\"/>";
         },
         10,
         false,
         {{"bones_cy.xml:3:", "dorrik_result"}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture log;
        BonesFixture f;
        for (int slot = 0; slot < 10; ++slot) f.vars.set_bone_array(slot);
        f.start_bones("cy", BonesFixture::rooms_xml(c.entry));
        f.platform.run_for(11);
        EXPECT_EQ(f.bones().bones_state().dorrik_bones.size(), size_t(c.rooms));
        EXPECT_EQ(f.events("bones_room").size(), size_t(c.rooms));
        EXPECT_EQ(!f.requests.empty(), c.to_clock);
        for (auto& [where, says] : c.logged) {
            // The two checks together show that the place is named in one line only and that this
            // same line carries the message.
            EXPECT_EQ(log.count_containing({where}), 1u) << where;
            EXPECT_EQ(log.count_containing({where, says}), 1u) << where;
        }
    }
    // The refused room is made and stays empty.
    BonesFixture f;
    for (int slot = 0; slot < 10; ++slot) f.vars.set_bone_array(slot);
    f.start_bones("cy", BonesFixture::rooms_xml(cases[1].entry));
    f.platform.run_for(6);
    EXPECT_EQ(f.rooms[1]->current_frame(), 1);
    EXPECT_EQ(f.bones().bones_state().dorrik_found_count, 9);
}

TEST(DorrikBones, AShortOrOddBoneListReadsPastItsEndAsNotFound) {
    BonesFixture f;
    // Five values for ten slots. True, "yes" and 1.5 count as found, 0 and an empty value do not,
    // and slots 5 to 9 are past the end.
    f.vars.saved_data()->set("bone_array", StoreValue::List{true, "yes", 0, StoreValue(), 1.5});
    // The fixture has already run init once; the second run makes the variables take up the list
    // just stored.
    f.vars.init();
    f.start_bones();
    f.platform.run_for(11);
    const int expected[10] = {2, 2, 1, 1, 2, 1, 1, 1, 1, 1};
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(f.rooms[size_t(k)]->current_frame(), expected[k]) << "room " << k + 1;
    EXPECT_EQ(f.talking().back(), STILL_MORE + "_cy");
}
