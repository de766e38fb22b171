/*
 * Drives clips through platform ticks and checks which frame each one shows, when frame actions
 * run and what a timeline does to the children it places. The fixture's clips sit on the
 * platform's stage, because a tick moves just the clips found there. A new clip spends its first
 * tick showing frame 1, so expected frames lag the tick count accordingly. Later tests build a
 * Timeline by hand from layers of keys and give it to a Clip, then change the placed children from
 * code to see that the code's settings win over the timeline's.
 */
#include <gtest/gtest.h>

#include "platform/Platform.hpp"
#include "platform/display/Clip.hpp"
#include "support/LogCapture.hpp"

using namespace llyfr;

namespace {

struct ClipFixture : ::testing::Test {
    Platform platform;
    // The name is what the log checks look for in messages, and joining the stage is what lets
    // step() advance the clip.
    std::shared_ptr<Clip> make(int frames, std::vector<FrameLabel> labels = {}) {
        auto c = std::make_shared<Clip>(frames, std::move(labels));
        c->set_name("clip");
        platform.stage().add_child(c);
        return c;
    }
    // The frame shown after each of `n` ticks.
    std::vector<int> frames_over(Clip& c, int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) {
            platform.step();
            out.push_back(c.current_frame());
        }
        return out;
    }
};

}  // namespace

TEST_F(ClipFixture, PlaysAndWrapsOneFramePerTickAfterShowingFrameOne) {
    auto c = make(3);
    // The first tick shows frame 1 instead of moving to 2; after frame 3 the clip wraps to 1
    // without a pause.
    EXPECT_EQ(frames_over(*c, 6), (std::vector<int>{1, 2, 3, 1, 2, 3}));
}

TEST_F(ClipFixture, StopHoldsAndPlayResumes) {
    auto c = make(5);
    frames_over(*c, 2);
    c->stop();
    EXPECT_EQ(frames_over(*c, 2), (std::vector<int>{2, 2}));
    c->play();
    EXPECT_EQ(frames_over(*c, 2), (std::vector<int>{3, 4}));
}

TEST_F(ClipFixture, GotoByNumberAndLabel) {
    auto c = make(100, {{"intro", 10}, {"end_frame", 90}});
    platform.step();
    struct Case {
        const char* what;
        std::function<void()> go;
        int frame;
        bool playing;
    } cases[] = {
        {"stop at number", [&] { c->goto_and_stop(40); }, 40, false},
        {"play at label", [&] { c->goto_and_play("intro"); }, 10, true},
        {"stop at label", [&] { c->goto_and_stop("end_frame"); }, 90, false},
        {"play at number", [&] { c->goto_and_play(5); }, 5, true},
    };
    // The cases run in order on one clip, so each starts from the frame and playing state the
    // previous one left.
    for (auto& k : cases) {
        k.go();
        EXPECT_EQ(c->current_frame(), k.frame) << k.what;
        EXPECT_EQ(c->is_playing(), k.playing) << k.what;
    }
    // Frame 95 has no label of its own; the current label is the nearest one at or before it, here
    // the one at 90.
    c->goto_and_stop(95);
    EXPECT_EQ(c->current_label(), "end_frame");
}

TEST_F(ClipFixture, BadGotosChangeNothingAndLogOnceNamingTheClip) {
    auto c = make(10, {{"a", 3}});
    platform.step();
    c->goto_and_stop(4);
    // Capture starts after the valid go-to, so the count covers just the three bad ones: 11 is
    // past the last frame, 0 is below the first, and the label does not exist.
    test::LogCapture log;
    c->goto_and_play(11);
    c->goto_and_stop(0);
    c->goto_and_play("missing_label");
    EXPECT_EQ(c->current_frame(), 4);
    EXPECT_FALSE(c->is_playing());
    EXPECT_EQ(log.count(), 3u);
    EXPECT_EQ(log.count_containing({"'clip'", "11"}), 1u);
    EXPECT_EQ(log.count_containing({"'clip'", "missing_label"}), 1u);
}

TEST_F(ClipFixture, FrameActionRunsOncePerShowingAndIsReplaced) {
    auto c = make(4);
    std::vector<std::string> ran;
    c->set_frame_action(2, [&](Clip&) { ran.push_back("first"); });
    c->set_frame_action(2, [&](Clip&) { ran.push_back("second"); });  // replaces
    c->set_frame_action(3, [&](Clip&) { ran.push_back("three"); });
    frames_over(*c, 8);  // 1 2 3 4 1 2 3 4
    EXPECT_EQ(ran, (std::vector<std::string>{"second", "three", "second", "three"}));
    ran.clear();
    c->goto_and_stop(2);  // a go-to shows the frame: its action runs
    c->goto_and_stop(2);  // already there: nothing runs
    EXPECT_EQ(ran, (std::vector<std::string>{"second"}));
    EXPECT_EQ(c->frame_action_count(), 2u);
}

TEST_F(ClipFixture, StopActionAtFrameOneStopsAfterOneRunThrough) {
    // A tap plays the clip once through; it rests again on frame 1.
    auto c = make(4);
    // The first tick shows frame 1 and runs this action, so the clip rests there for all three
    // ticks. After play() it leaves for 2, 3, 4, wraps to 1, and the action stops it again.
    c->set_frame_action(1, [](Clip& k) { k.stop(); });
    frames_over(*c, 3);
    EXPECT_EQ(c->current_frame(), 1);
    EXPECT_FALSE(c->is_playing());
    c->play();
    EXPECT_EQ(frames_over(*c, 6), (std::vector<int>{2, 3, 4, 1, 1, 1}));
    // goto_and_play(1) on the resting clip starts it rather than stopping at once.
    c->goto_and_play(1);
    // The clip already shows frame 1, so the go-to does not run its stop action again, and the
    // next tick moves on to 2.
    EXPECT_EQ(frames_over(*c, 2), (std::vector<int>{2, 3}));
}

TEST_F(ClipFixture, ActionsThatJumpInALoopAreCut) {
    auto c = make(3);
    c->set_frame_action(2, [](Clip& k) { k.goto_and_play(3); });
    c->set_frame_action(3, [](Clip& k) { k.goto_and_play(2); });
    test::LogCapture log;
    // Showing 2 jumps to 3, whose action jumps back to 2, without end. The clip breaks the chain,
    // logs it once and is left stopped, although each jump asked it to play.
    c->goto_and_play(2);
    EXPECT_EQ(log.count_containing({"'clip'", "loop"}), 1u);
    EXPECT_FALSE(c->is_playing());
}

TEST_F(ClipFixture, NestedClipsRunOnTheirOwnTimelines) {
    auto parent = make(10);
    auto child = std::make_shared<Clip>(5);
    parent->add_child(child);
    frames_over(*parent, 2);
    parent->stop();
    // The child shows frame 2 when the parent stops, then takes three more ticks on its own to
    // reach 5. Stopping the child later leaves the parent free to go from 2 to 4.
    EXPECT_EQ(frames_over(*parent, 3), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(child->current_frame(), 5);
    child->stop();
    parent->play();
    frames_over(*parent, 2);
    EXPECT_EQ(child->current_frame(), 5);
    EXPECT_EQ(parent->current_frame(), 4);
}

TEST_F(ClipFixture, ClipsOffTheStageDoNotAdvance) {
    auto c = std::make_shared<Clip>(5);
    // This clip was never added to the stage, so three ticks leave it on its starting frame.
    frames_over(*c, 3);
    EXPECT_EQ(c->current_frame(), 1);
    auto removed = make(5);
    platform.step();
    removed->set_frame_action(3, [&](Clip& k) { k.remove_from_parent(); });
    // The ticks show 2 and 3; the action on 3 takes the clip off the stage, so the last two ticks
    // pass it by. The local pointer keeps it alive to be read afterwards.
    frames_over(*removed, 4);
    EXPECT_EQ(removed->current_frame(), 3);
}

TEST_F(ClipFixture, StopAllTimelinesReachesEveryClipInside) {
    auto a = make(5);
    auto b = std::make_shared<Clip>(5);
    auto inner = std::make_shared<Clip>(5);
    a->add_child(b);
    b->add_child(inner);
    // The call is made on the outermost clip alone, and has to reach two levels down, to the clip
    // inside its child.
    stop_all_timelines(*a);
    EXPECT_FALSE(a->is_playing());
    EXPECT_FALSE(b->is_playing());
    EXPECT_FALSE(inner->is_playing());
}

// ---------------------------------------------------------------------------------------------
// Timelines from artwork

namespace {
// Stands in for a piece of artwork: the timeline calls create() to get a new clip with the given
// number of frames.
struct MakeClip : ChildFactory {
    int frames = 1;
    explicit MakeClip(int f) : frames(f) {}
    DisplayObjectPtr create() const override { return std::make_shared<Clip>(frames); }
};

ChildState at(double x, double y, double alpha = 1) {
    ChildState s;
    s.x = x;
    s.y = y;
    s.alpha = alpha;
    return s;
}
}  // namespace

TEST_F(ClipFixture, TimelineTweensHoldsAndKeepsInstances) {
    auto tl = std::make_shared<Timeline>();
    tl->total_frames = 20;
    tl->labels = {{"go", 11}};
    tl->stops = {20};
    auto cow = std::make_shared<MakeClip>(8);
    TimelineLayer layer;
    layer.keys = {
        {1, cow, "cow", at(0, 0), true, nullptr, 1},
        {11, cow, "cow", at(100, 50, 0.5), false, nullptr, 1},  // held from 11 on
    };
    TimelineLayer bird;
    // The bird layer starts with an empty key, so it shows nothing until frame 5 places the
    // object.
    bird.keys = {{1, nullptr, "", {}, false, nullptr, 0}, {5, cow, "bird", at(7, 7), false, nullptr, 0}};
    tl->layers = {layer, bird};

    auto c = std::make_shared<Clip>(tl);
    platform.stage().add_child(c);
    auto* first_cow = c->child_by_name("cow");
    ASSERT_NE(first_cow, nullptr);
    EXPECT_EQ(c->child_by_name("bird"), nullptr);

    // Frame 6 is halfway from key 1 to key 11, (6 - 1) / (11 - 1) = 0.5, so x is 50, y is 25 and
    // alpha goes from 1 to 0.75.
    c->goto_and_stop(6);
    EXPECT_DOUBLE_EQ(c->child_by_name("cow")->x(), 50);
    EXPECT_DOUBLE_EQ(c->child_by_name("cow")->y(), 25);
    EXPECT_DOUBLE_EQ(c->child_by_name("cow")->alpha(), 0.75);
    EXPECT_EQ(c->child_by_name("cow"), first_cow) << "one instance across its keyframes";
    ASSERT_NE(c->child_by_name("bird"), nullptr);
    EXPECT_EQ(c->child_index(c->child_by_name("bird")), 1) << "upper layer drawn above";

    c->goto_and_stop("go");
    EXPECT_DOUBLE_EQ(c->child_by_name("cow")->x(), 100);
    c->goto_and_stop(15);
    EXPECT_DOUBLE_EQ(c->child_by_name("cow")->x(), 100);

    // Code takes an object over: the timeline leaves it alone from then on.
    c->child_by_name("cow")->set_visible(false);
    // Tweening would put the cow at x 20 on frame 3. It stays at 100 and hidden, as changing its
    // visibility also ended the timeline's hold on its position.
    c->goto_and_stop(3);
    EXPECT_FALSE(c->child_by_name("cow")->visible());
    EXPECT_DOUBLE_EQ(c->child_by_name("cow")->x(), 100);

    // The artwork's stop is a frame action: it stops at 20, and a program-set action replaces it.
    c->goto_and_play(19);
    platform.step();
    EXPECT_EQ(c->current_frame(), 20);
    EXPECT_FALSE(c->is_playing());
    // An empty action is enough to remove the artwork's stop, so the two ticks go from 19 to 20
    // and then wrap to 1.
    c->set_frame_action(20, [](Clip&) {});
    c->goto_and_play(19);
    platform.step();
    platform.step();
    EXPECT_EQ(c->current_frame(), 1);
}

// A scroll area clips an item its parent's timeline placed: the timeline's masks give way to
// the ones code set, and keep applying to the objects code left alone.
TEST_F(ClipFixture, AMaskSetByCodeOutlastsTheTimeline) {
    auto tl = std::make_shared<Timeline>();
    tl->total_frames = 4;
    auto part = std::make_shared<MakeClip>(1);
    TimelineLayer window, framed, row;
    window.is_mask = true;
    window.keys = {{1, part, "window", at(0, 0), false, nullptr, 1}};
    // The mask is given by its index in tl->layers, so window has to stay first in that list.
    framed.masked_by = 0;
    framed.keys = {{1, part, "framed", at(0, 0), false, nullptr, 2}};
    row.keys = {{1, part, "row", at(0, 0), false, nullptr, 3}};
    tl->layers = {window, framed, row};
    auto c = std::make_shared<Clip>(tl);
    platform.stage().add_child(c);
    platform.step();
    auto* framed_obj = c->child_by_name("framed");
    auto* row_obj = c->child_by_name("row");
    ASSERT_TRUE(framed_obj && row_obj);
    EXPECT_EQ(framed_obj->mask().get(), c->child_by_name("window"));

    auto clip = std::make_shared<Clip>(1);
    c->add_child(clip);
    row_obj->set_mask(clip);
    // Six more ticks carry the four-frame timeline past its end and through frame 1 again, where
    // the keys are, so the masks have to survive a wrap.
    for (int i = 0; i < 6; ++i) platform.step();
    EXPECT_EQ(row_obj->mask(), clip);
    EXPECT_EQ(framed_obj->mask().get(), c->child_by_name("window"));
    // Clearing a mask counts as setting it from code: the timeline must not put the window back on
    // the next pass.
    framed_obj->set_mask(nullptr);
    for (int i = 0; i < 6; ++i) platform.step();
    EXPECT_EQ(framed_obj->mask(), nullptr);
}
