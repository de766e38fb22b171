// The switch, the swatch and the inert description button.
#include "ButtonFixture.hpp"
#include "book/buttons/EmptyButton.hpp"
#include "book/buttons/PaletteButton.hpp"
#include "book/buttons/PaletteButtonClicked.hpp"
#include "book/buttons/SwitchButton.hpp"
#include "book/buttons/SwitchChange.hpp"

using namespace llyfr;
using namespace llyfr::book;
using llyfr::test::ButtonFixture;
using llyfr::test::square_clip;

namespace {

struct SwitchButtonTest : ButtonFixture {
    std::shared_ptr<SwitchButton> sw = std::make_shared<SwitchButton>();
    std::vector<std::string> changes;

    // The switch is left disabled here: one test enables it itself, and the other sets sides by
    // code without enabling it at all.
    SwitchButtonTest() {
        // Origin at the horizontal middle, as the artwork draws it.
        llyfr::test::fill_square(*sw, 100, -50);
        sw->set_position(300, 300);
        page->add_child(sw);
        sw->add_event_listener(SwitchChange::SWITCH_CHANGE, [this](Event& e) {
            changes.push_back(e.as<SwitchChange>()->get_event_object().position);
        });
    }
};

}  // namespace

TEST_F(SwitchButtonTest, ATapPicksTheSideByItsPositionFromTheOrigin) {
    sw->enableBtn();
    platform.step();
    // The square spans -50 to 50 around the origin, on the page x 250 to 350. A negative local x
    // means left, and 0 already means right. The first case taps left on a switch that starts on
    // the left, so an event is wanted even without a change of side.
    struct Case {
        double local_x;
        const char* pos;
        int frame;
    } cases[] = {{-1, "pos_left", 1}, {0, "pos_right", 2}, {-40, "pos_left", 1}, {45, "pos_right", 2}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.local_x);
        changes.clear();
        tap({300 + c.local_x, 310});
        EXPECT_EQ(sw->current_pos(), c.pos);
        EXPECT_EQ(sw->current_frame(), c.frame);
        EXPECT_EQ(changes, std::vector<std::string>{c.frame == 1 ? "switch_left" : "switch_right"});
    }
    EXPECT_EQ(reached, std::vector<std::string>{});
    EXPECT_TRUE(sw->use_hand_cursor());

    // The last case left the switch on the right. The tap at x 290 is local -10, which would pick
    // the left, so an unchanged position and an empty `changes` show that cleanUp ended the
    // listening.
    sw->cleanUp();
    changes.clear();
    tap({290, 310});
    EXPECT_EQ(changes, std::vector<std::string>{});
    EXPECT_EQ(sw->current_pos(), "pos_right");
    EXPECT_FALSE(reached.empty());
}

TEST_F(SwitchButtonTest, CodeSetsASideAndRaisesTheEventEvenWhenItIsAlreadyThere) {
    EXPECT_EQ(sw->current_pos(), "pos_left");
    sw->switch_left();
    sw->switch_right();
    sw->switch_right();
    EXPECT_EQ(changes, (std::vector<std::string>{"switch_left", "switch_right", "switch_right"}));
    EXPECT_EQ(sw->current_frame(), 2);
    EXPECT_FALSE(sw->is_playing());
}

TEST_F(ButtonFixture, PaletteButtonGivesPressFeedbackAndItsActionWhenSwitchedOn) {
    auto swatch = std::make_shared<PaletteButton>();
    llyfr::test::fill_square(*swatch, 40);
    page->add_child(swatch);
    // The top byte is dropped: 0xFF12AB34 goes in and 0x12AB34 comes out.
    swatch->set_palette_colour(0xFF12AB34);
    EXPECT_EQ(swatch->palette_colour(), 0x12AB34u);

    std::vector<std::string> actions;
    swatch->add_event_listener(PaletteButtonClicked::BUTTON_CLICKED,
                               [&](Event& e) { actions.push_back(e.as<PaletteButtonClicked>()->action()); });
    tap({10, 10});  // not switched on: the page hears it, no event
    EXPECT_TRUE(actions.empty());
    EXPECT_FALSE(reached.empty());

    // The tap before enabling filled `reached`, so it is emptied to let the last check speak for
    // the enabled press alone.
    reached.clear();
    swatch->enableBtn();
    input.press({10, 10});
    platform.step();
    EXPECT_EQ(swatch->current_frame(), 2);
    input.release({10, 10});
    platform.step();
    EXPECT_EQ(swatch->current_frame(), 1);
    EXPECT_EQ(actions, std::vector<std::string>{""});
    EXPECT_TRUE(reached.empty());
}

TEST_F(ButtonFixture, EmptyButtonSwallowsTouchesAndRaisesNothing) {
    auto button = std::make_shared<EmptyButton>();
    page->add_child(button);
    auto face = square_clip("rock", 5, 0, 0);
    button->set_the_mc(face);
    button->setup_action("change_page:swf/story/story_2:instant");
    int clicks = 0;
    button->add_event_listener(ButtonClicked::BUTTON_CLICKED, [&](Event&) { ++clicks; });
    button->enableBtn();
    platform.step();
    // Frame 3 is neither the pressed frame 2 nor the resting frame 1, so a change to either would
    // show in the last check.
    face->goto_and_stop(3);
    input.press({10, 10});
    input.move({500, 500});  // as a swipe would
    input.release({500, 500});
    // The first gesture ends off the face, so the page hears its up; this one begins off it, so
    // the page hears its down. Neither gives the page a tap.
    input.press({500, 500});
    input.release({20, 20});
    platform.step();
    EXPECT_EQ(clicks, 0);
    // Only the touches that began or ended off the rock reach the page.
    EXPECT_EQ(reached, (std::vector<std::string>{"pointer_up@page", "pointer_up@stage", "pointer_down@page",
                                                 "pointer_down@stage"}));
    EXPECT_FALSE(button->use_hand_cursor());
    EXPECT_EQ(face->current_frame(), 3);  // no press feedback
}
