/*
 * Checks that a PlayOnClickButton plays its face clip once for an accepted tap. A tap on frame 1
 * raises ButtonClicked, disables the button and starts a monitor, which adds one tick listener to
 * the scheduler. When the clip has played and is back on frame 1, the monitor is gone and the
 * button is enabled again. The tests follow that cycle, a tap while the clip stands on another
 * frame, and cleanUp in the middle of a run.
 */
#include "ButtonFixture.hpp"
#include "book/buttons/PlayOnClickButton.hpp"

using namespace llyfr;
using namespace llyfr::book;
using llyfr::test::ButtonFixture;
using llyfr::test::square_clip;

namespace {

struct PlayOnClickButtonTest : ButtonFixture {
    std::shared_ptr<PlayOnClickButton> button = std::make_shared<PlayOnClickButton>(platform.scheduler());
    std::shared_ptr<Clip> face = square_clip("cow", 10, 100, 100);
    int clicks = 0;
    int last_frame_seen = 0;

    PlayOnClickButtonTest() {
        page->add_child(button);
        button->set_the_mc(face);
        button->setup_action("play_sound:sound_storage.moo");
        button->enableBtn();
        button->add_event_listener(ButtonClicked::BUTTON_CLICKED, [this](Event&) { ++clicks; });
        // Frame 10 is the clip's last, so this counts complete runs: 1 after the steps means the
        // clip got to its end exactly once.
        face->set_frame_action(10, [this](Clip&) { ++last_frame_seen; });
        platform.step();
    }
};

}  // namespace

TEST_F(PlayOnClickButtonTest, TwoQuickTapsGiveOneRunAndOneEvent) {
    EXPECT_EQ(face->current_frame(), 1);
    EXPECT_FALSE(face->is_playing());

    tap({150, 150});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(button->monitor_running());
    EXPECT_FALSE(button->enabled());
    // The touch that started the run stays with the button.
    EXPECT_EQ(reached, std::vector<std::string>{});

    platform.step();
    tap({150, 150});  // while it plays: the button does not listen, the page hears it
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(reached, (std::vector<std::string>{"pointer_down@page", "pointer_down@stage", "pointer_up@page",
                                                 "pointer_up@stage", "tap@page", "tap@stage"}));

    // Twenty steps leave room for the ten frames and for the return to frame 1.
    for (int i = 0; i < 20; ++i) platform.step();
    EXPECT_EQ(last_frame_seen, 1);
    EXPECT_EQ(face->current_frame(), 1);
    EXPECT_FALSE(face->is_playing());
    EXPECT_TRUE(button->enabled());
    EXPECT_FALSE(button->monitor_running());

    reached.clear();
    tap({150, 150});
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(reached, std::vector<std::string>{});
}

TEST_F(PlayOnClickButtonTest, AReleaseOffFrameOneRaisesTheEventButStartsNoRun) {
    face->goto_and_stop(4);  // moved by another rule of the page
    tap({150, 150});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->monitor_running());
    // The release disables the button even though no run began, and no monitor is running here to
    // enable it again.
    EXPECT_FALSE(button->enabled());
    EXPECT_EQ(face->current_frame(), 4);
}

TEST_F(PlayOnClickButtonTest, CleanUpDuringARunLeavesNothingRegistered) {
    // The count is compared with its value before the tap, because other listeners may already be
    // registered with the scheduler.
    size_t before = platform.scheduler().tick_listener_count();
    tap({150, 150});
    EXPECT_EQ(platform.scheduler().tick_listener_count(), before + 1);
    button->cleanUp();
    EXPECT_EQ(platform.scheduler().tick_listener_count(), before);
    EXPECT_FALSE(button->enabled());
    EXPECT_EQ(button->event_listener_count(), 1u);  // only the test's own
}
