/*
 * Drives a BasicButton with scripted presses, moves and releases and checks the frame its face
 * shows, the ButtonClicked events it raises and the touches that get past it to the page. The
 * fixture puts the button on the page, gives it a face and actions, enables it and steps the
 * platform once before a test body runs. Its listener appends to `clicks`, so a test that replays
 * several gestures must clear that list between them. The last test builds a second button without
 * a face clip, which then changes its own frames.
 */
#include "ButtonFixture.hpp"
#include "book/buttons/BasicButton.hpp"
#include "support/LogCapture.hpp"

using namespace llyfr;
using namespace llyfr::book;
using llyfr::test::ButtonFixture;
using llyfr::test::square_clip;

namespace {

struct BasicButtonTest : ButtonFixture {
    std::shared_ptr<BasicButton> button = std::make_shared<BasicButton>();
    // The square covers (100, 100) to (200, 200), so a touch at (150, 150) is on the button, while
    // (600, 600) is off it but still on the 1024-wide page.
    std::shared_ptr<Clip> face = square_clip("face", 3, 100, 100);
    std::vector<ButtonActions> clicks;

    BasicButtonTest() {
        page->add_child(button);
        button->set_the_mc(face);
        button->setup_action("play_anim:scene", "tl_check:scene:5");
        button->enableBtn();
        button->add_event_listener(ButtonClicked::BUTTON_CLICKED, [this](Event& e) {
            clicks.push_back(e.as<ButtonClicked>()->get_button_actions());
        });
        platform.step();
    }
};

}  // namespace

TEST_F(BasicButtonTest, PressShowsFrameTwoAndReleaseOverItRaisesTheEvent) {
    struct Step {
        enum { Press, Move, Release } kind;
        Point p;
        int face_frame;
    };
    // For a plain touch the place of the release decides: begun at (600, 600) and released at
    // (150, 150) it counts 1. Once the drag is claimed its start matters too: the same path counts
    // 0, but a drag that began on the button and came back to it still counts 1.
    struct Case {
        const char* what;
        std::vector<Step> steps;
        size_t clicks;
        bool claimed = false;  // the touch is a drag that its holder claims (a swipe)
    } cases[] = {
        {"press and release on it", {{Step::Press, {150, 150}, 2}, {Step::Release, {150, 150}, 1}}, 1},
        {"press, slide off, release elsewhere",
         {{Step::Press, {150, 150}, 2}, {Step::Move, {600, 600}, 1}, {Step::Release, {600, 600}, 1}},
         0},
        {"press elsewhere, release over it",
         {{Step::Press, {600, 600}, 1}, {Step::Move, {150, 150}, 1}, {Step::Release, {150, 150}, 1}},
         1},
        {"a claimed drag begun elsewhere, released over it",
         {{Step::Press, {600, 600}, 1}, {Step::Move, {150, 150}, 1}, {Step::Release, {150, 150}, 1}},
         0,
         true},
        {"a claimed drag begun on it, released over it",
         {{Step::Press, {150, 150}, 2}, {Step::Move, {600, 600}, 1}, {Step::Release, {150, 150}, 1}},
         1,
         true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // `claim` is a local of the loop body, so the handler of one case does not outlast that
        // case, and it is in place before the first press.
        ScopedConnection claim = input.claim_drag([&](Point) { return c.claimed; });
        clicks.clear();
        std::vector<int> frames, expected;
        for (auto& s : c.steps) {
            if (s.kind == Step::Press)
                input.press(s.p);
            else if (s.kind == Step::Move)
                input.move(s.p);
            else
                input.release(s.p);
            platform.step();
            // The frames are collected over the whole gesture and compared once, so a failure
            // prints the full sequence, such as {2, 1, 1}, and not a single number.
            frames.push_back(face->current_frame());
            expected.push_back(s.face_frame);
        }
        EXPECT_EQ(frames, expected);
        EXPECT_FALSE(face->is_playing());
        ASSERT_EQ(clicks.size(), c.clicks);
        if (!clicks.empty()) {
            EXPECT_EQ(clicks[0], (ButtonActions{{"play_anim:scene", "tl_check:scene:5"}}));
        }
    }
}

TEST_F(BasicButtonTest, TouchesOnAnEnabledButtonNeverReachThePage) {
    tap({150, 150});
    EXPECT_EQ(reached, std::vector<std::string>{});
    EXPECT_TRUE(button->use_hand_cursor());

    // The button's children are not targets; the button is.
    EXPECT_EQ(input.object_under({150, 150}), button.get());

    button->disableBtn();
    tap({150, 150});
    EXPECT_FALSE(button->use_hand_cursor());
    // The one click is from the first tap. The second tap adds none, because the disabled button
    // lets its down, up and tap go to the page and from there to the stage.
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_EQ(reached, (std::vector<std::string>{"pointer_down@page", "pointer_down@stage", "pointer_up@page",
                                                 "pointer_up@stage", "tap@page", "tap@stage"}));
    EXPECT_EQ(face->current_frame(), 1);
}

TEST_F(BasicButtonTest, WithoutAFaceItLogsAndIsItsOwnPicture) {
    test::LogCapture log;
    auto timeline = std::make_shared<Timeline>();
    // The button itself must have a second frame here, since it has no face clip to show as
    // pressed.
    timeline->total_frames = 2;
    auto own = std::make_shared<BasicButton>(timeline);
    test::fill_square(*own, 50);
    auto label = std::make_shared<TextField>();
    label->set_name("btn_txt");
    own->add_child(label);
    EXPECT_EQ(own->btn_txt(), label.get());
    EXPECT_EQ(own->right_txt(), nullptr);
    own->set_position(500, 0);
    page->add_child(own);
    own->set_the_mc(nullptr);
    EXPECT_EQ(log.count_containing({"can't find a button movieclip"}), 1u);

    int raised = 0;
    own->add_event_listener(ButtonClicked::BUTTON_CLICKED, [&](Event&) { ++raised; });
    own->enableBtn();
    platform.step();
    input.press({510, 10});
    platform.step();
    EXPECT_EQ(own->current_frame(), 2);
    input.release({510, 10});  // the label is not a target of its own
    platform.step();
    EXPECT_EQ(own->current_frame(), 1);
    EXPECT_EQ(raised, 1);
}
