/*
 * Checks how the anim and button elements of a description become stops, jumps, timed triggers,
 * page changes, touch actions and bone finds on real clips. Each test writes attributes, calls
 * start(), then steps ticks, runs seconds, swipes or taps, and compares the frame and play state
 * of a clip. Where a clip is not enough, it looks at page requests, store writes or log lines.
 * Tests that loop over cases call reset() first in each round, which replaces every clip, so clip
 * pointers must be fetched after it.
 */
#include "BinderFixture.hpp"
#include "book/page/PageAssetSetup.hpp"

using namespace llyfr;
using namespace llyfr::book;
using llyfr::test::BinderFixture;
using llyfr::test::LogCapture;

namespace {

// The newline gives each element its own line, so a log message can be tied to one element by its
// line number.
std::string anim(const std::string& attrs) { return "<anim " + attrs + "/>\n"; }
std::string button(const std::string& attrs) { return "<button " + attrs + "/>\n"; }

struct FrameState {
    int frame;
    bool playing;
    bool operator==(const FrameState&) const = default;
};
// Lets a failed comparison print as "frame 48 stopped" instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const FrameState& s) {
    return o << "frame " << s.frame << (s.playing ? " playing" : " stopped");
}
FrameState state(const Clip& c) { return {c.current_frame(), c.is_playing()}; }

}  // namespace

// The first tick after start() shows frame 1, so five ticks end on frame 5. Only "no" holds the
// clip back; "false" leaves it playing, as does a stop at a label the clip lacks. In "1:48" the
// stop on frame 1 already holds it.
TEST_F(BinderFixture, StopsAndAutoPlay) {
    struct Case {
        const char* attrs;
        int ticks;
        FrameState expect;
    } cases[] = {
        {R"~(stop="48")~", 60, {48, false}},    {R"~(stop="middle")~", 60, {50, false}},
        {R"~(stop="1")~", 5, {1, false}},       {R"~(stop="1:48")~", 5, {1, false}},
        {R"~(auto_play="no")~", 5, {1, false}}, {R"~(auto_play="false")~", 5, {5, true}},
        {R"~(stop="nolabel")~", 5, {5, true}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.attrs);
        reset();
        start(anim(std::string("object_path=\"scene\" ") + c.attrs));
        step(c.ticks);
        EXPECT_EQ(state(*scene), c.expect);
    }
}

TEST_F(BinderFixture, AStopListWithOneWaitsAndThenRunsToTheNextStop) {
    start(anim(R"~(object_path="scene" stop="1:48")~"));
    step(5);
    EXPECT_EQ(state(*scene), (FrameState{1, false}));
    // Playing on from frame 1 leaves its stop behind; 47 frames later the second stop holds, well
    // within the 60 ticks.
    scene->play();
    step(60);
    EXPECT_EQ(state(*scene), (FrameState{48, false}));
}

// The clip is moved to frame 7 and set playing before start(), so only the binder can have sent it
// back to frame 1. No element of the description names it.
TEST_F(BinderFixture, SoundStorageClipsWaitOnFrameOne) {
    moo->goto_and_play(7);
    start("");
    step(3);
    EXPECT_EQ(state(*moo), (FrameState{1, false}));
}

// An entry reads step, delay in milliseconds, action. text1 answers swipe 0, text2 swipe 1 and
// text3 swipe 2. The capitals in GOTOANDSTOP make no difference here, unlike in onEvent.
TEST_F(BinderFixture, TriggersFireAfterTheirDelayAndOnlyForTheirStep) {
    start(anim(
        R"~(object_path="scene" stop="1" trigger="text1,0,gotoAndPlay(10):text2,1000,GOTOANDSTOP(62):text3,500,gotoAndPlay(80)")~"));
    step(3);
    EXPECT_EQ(state(*scene), (FrameState{1, false}));

    swipe(0);  // a delay of 0 fires at the next tick
    EXPECT_EQ(scene->current_frame(), 1);
    step();
    EXPECT_EQ(state(*scene), (FrameState{10, true}));

    swipe(1);
    // The scene is still playing from frame 10 and covers about 31 frames in 0.9 s, so it cannot
    // reach 62 by itself. After 1.1 s in all, the 1000 ms trigger has fired.
    run(0.9);
    EXPECT_NE(scene->current_frame(), 62);
    run(0.2);
    EXPECT_EQ(state(*scene), (FrameState{62, false}));

    // A new step before the timed event fires: it never fires.
    swipe(2);
    EXPECT_EQ(binder().pending_trigger_count(), 1u);
    run(0.3);
    // Step 3 has no trigger of its own, yet moving to it drops the one waiting for step 2. The run
    // that follows is longer than the 500 ms delay, so a surviving trigger would show.
    swipe(3);
    EXPECT_EQ(binder().pending_trigger_count(), 0u);
    run(1);
    EXPECT_EQ(state(*scene), (FrameState{62, false}));

    // Nor after cleanUp.
    swipe(2);
    page->cleanUp();
    run(1);
    EXPECT_EQ(state(*scene), (FrameState{62, false}));
}

// An entry reads step, verb, frame. Without a usable frame, or with a verb in the wrong case, the
// clip simply plays from where it stands, even when the verb was gotoAndStop. An entry for another
// step leaves it alone.
TEST_F(BinderFixture, OnEventVerbs) {
    struct Case {
        const char* on_event;
        int step;
        FrameState expect;
    } cases[] = {
        {"swipe0:gotoAndPlay:10", 0, {10, true}},
        {"swipe0:gotoAndStop:10", 0, {10, false}},
        {"swipe0:gotoAndPlay", 0, {4, true}},     // plays on from where it stands
        {"swipe0:gotoandplay:10", 0, {4, true}},  // not exactly the verb: plays on
        {"swipe0:gotoAndStop:0", 0, {4, true}},
        {"swipe1:gotoAndStop:10", 0, {4, false}},  // another step's entry
        {"swipe1:gotoAndStop:10", 1, {10, false}},
        {"swipe3:gotoAndPlay:15", 3, {15, true}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.on_event);
        reset();
        auto clip = cow;
        start(anim(std::string(R"~(object_path="scene.cow" onEvent=")~") + c.on_event + "\""));
        step();
        // The clip is parked and stopped at frame 4, so a playing state afterwards comes from the
        // swipe. No tick follows the swipe, so the expected frame is exactly the one the verb set.
        clip->goto_and_stop(4);
        swipe(c.step);
        EXPECT_EQ(state(*clip), c.expect);
    }
}

// The value reads verb, frame or label, page path, transition. Nothing is tapped here: the onClick
// form also fires when the clip reaches the frame. The two forms differ in hide_toolbar, which is
// true for onClick and false for action.
TEST_F(BinderFixture, PageChangesAtAFrameReachTheLoaderAndStopTheClip) {
    struct Case {
        const char* attrs;
        NewPageObject expect;
    } cases[] = {
        {R"~(action="change_page:end_frame:swf/story/title:appear")~",
         NewPageObject("swf/story/title", "appear", false, 1)},
        {R"~(onClick="change_page:end_frame:swf/story/story_4:slide_right")~",
         NewPageObject("swf/story/story_4", "slide_right", true, 1)},
        {R"~(action="change_page:80:swf/story/story_2:fade_in")~",
         NewPageObject("swf/story/story_2", "fade_in", false, 1)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.attrs);
        reset();
        start(anim(std::string(R"~(object_path="scene" )~") + c.attrs));
        step(100);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].page_path, c.expect.page_path);
        EXPECT_EQ(requests[0].page_tran, c.expect.page_tran);
        EXPECT_EQ(requests[0].hide_toolbar, c.expect.hide_toolbar);
        EXPECT_EQ(requests[0].trans_speed, 1);
        EXPECT_FALSE(scene->is_playing());
        // The label end_frame stands on 90, while the third case gives the number 80. The clip has
        // to remain there although 100 ticks would carry it further.
        EXPECT_EQ(scene->current_frame(), c.expect.page_path == "swf/story/story_2" ? 80 : 90);
    }
}

// A jump is taken on the tick that reaches its frame. With "30:60", tick 30 lands on 60 and ten
// more ticks give 70. With "20:40" and a stop at 50, tick 20 lands on 40 and the clip holds at 50
// from tick 30.
TEST_F(BinderFixture, FrameActionsAddUpOnDifferentFramesAndTheLaterWinsOnOne) {
    struct Case {
        const char* what;
        std::string anims;
        int ticks;
        FrameState expect;
    } cases[] = {
        {"gotoAndStop pair", anim(R"~(object_path="scene" gotoAndStop="10:20")~"), 15, {20, false}},
        {"gotoAndPlay pair to a label",
         anim(R"~(object_path="scene" gotoAndPlay="10:middle")~"),
         11,
         {51, true}},
        {"different frames add up",
         anim(R"~(object_path="scene" stop="50")~") + anim(R"~(object_path="scene" gotoAndPlay="20:40")~"),
         40,
         {50, false}},
        {"later entry wins: stop",
         anim(R"~(object_path="scene" gotoAndPlay="30:60")~") + anim(R"~(object_path="scene" stop="30")~"),
         40,
         {30, false}},
        {"later entry wins: jump",
         anim(R"~(object_path="scene" stop="30")~") + anim(R"~(object_path="scene" gotoAndPlay="30:60")~"),
         40,
         {70, true}},
        {"within one entry the stop comes last",
         anim(R"~(object_path="scene" gotoAndPlay="30:60" stop="30")~"),
         40,
         {30, false}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        start(c.anims);
        step(c.ticks);
        EXPECT_EQ(state(*scene), c.expect);
    }
}

// The first entry sets stops at 1, 47 and 95 for the whole scene; the second adds only a start
// point. Step 0 therefore plays 1 to 47 and step 1 plays 48 to 95. The stop on frame 1 must not
// hold the clip again when step 0 sends it there.
TEST_F(BinderFixture, TwoEntriesOnTheSceneSplitItsAnimationBetweenSteps) {
    start(anim(R"~(object_path="scene" onEvent="swipe0:gotoAndPlay:1" stop="1:47:95")~") +
          anim(R"~(object_path="scene" onEvent="swipe1:gotoAndPlay:48")~"));
    step(5);
    EXPECT_EQ(state(*scene), (FrameState{1, false}));
    swipe(0);
    step(60);
    EXPECT_EQ(state(*scene), (FrameState{47, false}));
    swipe(1);
    step(60);
    EXPECT_EQ(state(*scene), (FrameState{95, false}));
}

// The entry before the missing object stays in force, so the scene stops at 10. The entry after it
// is dropped, so the cow keeps playing despite auto_play="no". The log line gives the number of
// entries lost.
TEST_F(BinderFixture, AMissingObjectEndsTheAnimsButNotTheButtons) {
    LogCapture log;
    start(
        anim(R"~(object_path="scene" stop="10")~") + anim(R"~(object_path="scene.cat" stop="1")~") +
            anim(R"~(object_path="scene.cow" auto_play="no")~"),
        button(
            R"~(object_path="scene.seed_btn" type="basic" action="change_page:swf/story/story_4:fade_in")~"));
    step(15);
    EXPECT_EQ(state(*scene), (FrameState{10, false}));
    EXPECT_TRUE(cow->is_playing());
    EXPECT_EQ(log.count_containing({"swf/story/story_3_cy.xml:5:", "scene.cat", "the 1 after it"}), 1u);

    tap({620, 420});
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].page_path, "swf/story/story_4");
    EXPECT_EQ(requests[0].page_tran, "fade_in");
    EXPECT_TRUE(requests[0].hide_toolbar);
}

// play_anim takes a path, then an optional start and an optional end, each a frame or a label:
// "moo:12" starts at 8 and holds at 12. tl_check lets the action through only while the named clip
// is on the given frame. A sound clip stops at its end_sound label, frame 20 of 30.
TEST_F(BinderFixture, ButtonActions) {
    struct Case {
        const char* action;
        const char* action_if;
        std::function<void(BinderFixture&)> before;
        int ticks_after;
        bool watched_sound;
        FrameState expect;
    } cases[] = {
        // The tap's own tick moves a playing clip on by one frame.
        {"play_anim:scene.cow:5", "", nullptr, 0, false, {6, true}},
        {"play_anim:scene.cow:moo:12", "", nullptr, 10, false, {12, false}},
        {"play_anim:scene.cow", "", [](BinderFixture& f) { f.cow->goto_and_stop(3); }, 0, false, {4, true}},
        {"play_anim:scene.cow:5",
         "tl_check:scene:5",
         [](BinderFixture& f) { f.scene->goto_and_stop(5); },
         0,
         false,
         {6, true}},
        {"play_anim:scene.cow:5",
         "tl_check:scene:5",
         [](BinderFixture& f) { f.scene->goto_and_stop(6); },
         0,
         false,
         {2, false}},
        {"play_sound:sound_storage.moo", "", nullptr, 0, true, {3, true}},
        {"play_sound:sound_storage.moo", "", nullptr, 40, true, {20, false}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " if " + c.action_if);
        reset();
        // Taken after reset(), since the clips of the previous case are gone by then.
        const Clip* watched = c.watched_sound ? moo.get() : cow.get();

        start(anim(R"~(object_path="scene" auto_play="no")~") + anim(R"~(object_path="scene.cow" stop="1")~"),
              button(std::string(R"~(object_path="scene.seed_btn" type="basic" action=")~") + c.action +
                     "\" action_if=\"" + c.action_if + "\""));
        step();
        // Frame 2 is neither the stop on 1 nor any action's target, so a refused action shows as a
        // clip still standing on 2.
        cow->goto_and_stop(2);
        if (c.before) c.before(*this);
        tap({620, 420});
        step(c.ticks_after);
        EXPECT_EQ(state(*watched), c.expect);
        EXPECT_EQ(page_heard, std::vector<std::string>{});  // the touch stayed with the button
    }
}

// Each button clip is moved out of the scene into a face, a container placed directly on the root.
// The clip keeps its own x and y, so the scene's offset of (10, 20) no longer applies to it. The
// binder still resolves the old path, though the scene itself no longer finds the child.
TEST_F(BinderFixture, ButtonFacesKeepTheirCoordinatesAndAreStillFoundByPath) {
    scene->set_position(10, 20);
    start("",
          button(R"~(object_path="scene.cow" type="movieclip")~") +
              button(R"~(object_path="scene.seed_btn" type="animOnClick" action="play_anim:scene.cow:5")~"));
    ASSERT_EQ(binder().button_array().size(), 2u);
    auto& faces = binder().button_array();
    EXPECT_EQ(cow->parent(), faces[0].get());
    EXPECT_EQ(seed_btn->parent(), faces[1].get());
    EXPECT_EQ(faces[0]->parent(), root.get());
    EXPECT_EQ(cow->x(), 300);
    EXPECT_EQ(cow->y(), 200);
    EXPECT_EQ(faces[1]->x(), 0);
    EXPECT_EQ(binder().resolve("scene.cow"), cow);
    EXPECT_EQ(scene->find("cow"), nullptr);

    step();
    // The button now covers 600 to 660 by 400 to 460. Were the scene's offset still in effect it
    // would begin at y 420, and this tap at 410 would miss it.
    tap({610, 410});  // the seed at its own coordinates, now from the bundle's origin
    EXPECT_EQ(state(*cow), (FrameState{6, true}));
    EXPECT_TRUE(seed_btn->is_playing());
    tap({310, 210});  // the inert face swallows the touch
    EXPECT_EQ(page_heard, std::vector<std::string>{});
}

// An unknown button type makes no face and leaves the clip in the scene. A condition that names no
// clip does not stop the button from being made: the fault is logged on the tap, and the action is
// not run.
TEST_F(BinderFixture, ButtonsThatCannotBeMadeAreSkippedWithALogLine) {
    LogCapture log;
    start(
        anim(R"~(object_path="scene" auto_play="no")~"),
        button(R"~(object_path="scene.cow" type="toggle" action="play_anim:scene:5")~") +
            button(
                R"~(object_path="scene.seed_btn" type="basic" action="play_anim:scene.cow:5" action_if="tl_check:scene.horse:1")~"));
    EXPECT_EQ(binder().button_array().size(), 1u);
    EXPECT_EQ(cow->parent(), scene.get());
    EXPECT_EQ(log.count_containing({"swf/story/story_3_cy.xml:7:", "button type", "toggle"}), 1u);

    step();
    cow->goto_and_stop(2);
    tap({620, 420});
    EXPECT_EQ(state(*cow), (FrameState{2, false}));
    EXPECT_EQ(log.count_containing({"tl_check", "scene.horse", "names no clip"}), 1u);
}

// The listener reads the store while the event is being raised, so seeing "en" there shows the new
// value was already set. The second tap switches back.
TEST_F(BinderFixture, TheLanguageSwitchIsStoredBeforeChangeLangRises) {
    start(anim(R"~(object_path="scene.cow" onClick="change_lang")~"));
    step();
    tap({310, 210});
    EXPECT_EQ(lang_changes, 1);
    EXPECT_EQ(language_at_change, "en");
    tap({310, 210});
    EXPECT_EQ(language_at_change, "cy");

    auto reopened = std::make_unique<GlobalVars>(*platform);
    global_vars.reset();
    reopened->init();
    EXPECT_EQ(reopened->language(), "cy");
}

TEST_F(BinderFixture, FindingTheBoneStoresItFadesTheGraphicAndPlaysTheSticker) {
    start(
        anim(R"~(object_path="scene.seed_btn" stop="1" onClick="play" dorrik_bone="scene.seed_btn.seed")~"));
    step();
    // Later checks compare with this count, so only writes caused by the taps matter.
    size_t writes = store_writes("bone_array");
    EXPECT_EQ(binder().bone_mc(), seed.get());
    EXPECT_EQ(*seed_btn->property("dorrik_bone"), "DORRIK_BONE");

    // The tap empties the property at once and stores the find, but the fade and the sticker wait
    // for the clip's run to end.
    tap({620, 420});
    EXPECT_TRUE(seed_btn->is_playing());
    EXPECT_EQ(store_writes("bone_array"), writes + 1);
    EXPECT_EQ(*seed_btn->property("dorrik_bone"), "");

    // 35 frames at 35 a second: the fade starts after 1 s, with the sticker.
    run(0.9);
    EXPECT_EQ(seed->alpha(), 1);
    EXPECT_TRUE(page->sticker_plays.empty());
    run(0.2);
    EXPECT_EQ(page->sticker_plays.size(), 1u);
    EXPECT_LT(seed->alpha(), 1);
    run(0.5);
    EXPECT_EQ(seed->alpha(), 0);
    EXPECT_EQ(state(*seed_btn), (FrameState{1, false}));

    tap({620, 420});  // plays again, nothing more
    run(2);
    EXPECT_EQ(store_writes("bone_array"), writes + 1);
    EXPECT_EQ(page->sticker_plays.size(), 1u);

    // The find is on disk: slot 2 for the page at position 3.
    page->cleanUp();
    global_vars.reset();
    auto reopened = std::make_unique<GlobalVars>(*platform);
    reopened->init();
    EXPECT_EQ(reopened->bone_array(), (std::vector<bool>{false, false, true, false, false, false, false,
                                                         false, false, false, false}));
}

TEST_F(BinderFixture, ABoneFoundInAnEarlierRunIsHiddenAndTheClipJustPlays) {
    // Slot 2 belongs to page 3, the default of start(). With the slot already set, the binder
    // hides the seed and leaves the clip unmarked, so a tap plays it and stores nothing.
    global_vars->set_bone_array(2);
    start(
        anim(R"~(object_path="scene.seed_btn" stop="1" onClick="play" dorrik_bone="scene.seed_btn.seed")~"));
    EXPECT_FALSE(seed->visible());
    EXPECT_EQ(seed_btn->property("dorrik_bone"), nullptr);
    size_t writes = store_writes("bone_array");
    step();
    tap({620, 420});
    run(2);
    EXPECT_EQ(store_writes("bone_array"), writes);
    EXPECT_TRUE(page->sticker_plays.empty());
}

TEST_F(BinderFixture, ABoneWithoutASlotWorksOnScreenAndStoresNothing) {
    // There are 11 slots, 0 to 10. Page 0 would need slot -1 and page 12 slot 11, so both fall
    // just outside.
    for (int page_num : {0, 12}) {
        SCOPED_TRACE(page_num);
        reset();
        // Made anew in each round, so the final count of one covers this page number alone: the
        // warning comes at start() and the taps add none.
        LogCapture log;
        start(
            anim(
                R"~(object_path="scene.seed_btn" stop="1" onClick="play" dorrik_bone="scene.seed_btn.seed")~"),
            "", page_num);
        EXPECT_EQ(log.count_containing({"swf/story/story_3_cy.xml:4:", "dorrik_bone",
                                        "bone slot " + std::to_string(page_num - 1)}),
                  1u);
        size_t writes = store_writes("bone_array");
        step();
        tap({620, 420});
        run(2);
        tap({620, 420});
        run(2);
        EXPECT_EQ(page->sticker_plays.size(), 1u);
        EXPECT_EQ(seed->alpha(), 0);
        EXPECT_EQ(*seed_btn->property("dorrik_bone"), "");
        EXPECT_EQ(store_writes("bone_array"), writes);
        EXPECT_EQ(global_vars->bone_array().size(), 11u);
        EXPECT_EQ(log.count(), 1u);
    }
}

// Only the bone is dropped: the log names the path, no clip is marked, and the tap brings no
// sticker.
TEST_F(BinderFixture, ABonePathNamingNothingIsSkipped) {
    LogCapture log;
    start(anim(R"~(object_path="scene.seed_btn" stop="1" onClick="play" dorrik_bone="scene.seed_btn.pip")~"));
    EXPECT_EQ(log.count_containing({"dorrik_bone", "scene.seed_btn.pip", "names nothing"}), 1u);
    EXPECT_EQ(seed_btn->property("dorrik_bone"), nullptr);
    EXPECT_EQ(binder().bone_mc(), nullptr);
    step();
    tap({620, 420});
    run(2);
    EXPECT_TRUE(page->sticker_plays.empty());
}

TEST_F(BinderFixture, TheStickerIsRaisedAboveTheBundle) {
    start("");
    EXPECT_EQ(page->child_index(page->sticker.get()), static_cast<int>(page->num_children()) - 1);
    EXPECT_EQ(root->parent(), page.get());
}

// The description and the touches put every kind of work in flight: frame actions, a 5 s trigger,
// a bone fade and a button's run. The scene's own number of frame actions is taken before start(),
// so cleanUp must bring it back to exactly that.
TEST_F(BinderFixture, CleanUpUndoesEverythingTheBinderSet) {
    size_t scene_actions = scene->frame_action_count();
    start(
        anim(
            R"~(object_path="scene" stop="1:47" trigger="text1,5000,gotoAndPlay(10)" gotoAndPlay="60:70")~") +
            anim(
                R"~(object_path="scene.seed_btn" stop="1" onClick="play" dorrik_bone="scene.seed_btn.seed")~"),
        button(R"~(object_path="scene.cow" type="animOnClick" action="play_sound:sound_storage.moo")~"));
    step();
    swipe(0);
    tap({620, 420});  // the bone fade is under way
    tap({310, 210});  // the button's run is under way
    EXPECT_GT(binder().registration_count(), 0u);
    EXPECT_GT(platform->tweens().active_count(), 0u);

    page->cleanUp();
    EXPECT_EQ(binder().registration_count(), 0u);
    EXPECT_EQ(scene->frame_action_count(), scene_actions);
    EXPECT_EQ(platform->tweens().active_count(), 0u);
    EXPECT_EQ(platform->scheduler().pending_call_count(), 0u);
    EXPECT_EQ(seed_btn->event_listener_count(), 0u);

    page_heard.clear();
    // Six seconds outlast the 5 s trigger and the bone's run, so anything left behind would have
    // shown itself.
    run(6);
    tap({620, 420});
    tap({310, 210});
    // Each tap now gives the page a down, an up and a tap, because no button keeps them. The
    // fixture's own listeners on the page are still in place.
    EXPECT_EQ(page_heard.size(), 6u);  // nothing is listening any more
    EXPECT_TRUE(page->sticker_plays.empty());
}
