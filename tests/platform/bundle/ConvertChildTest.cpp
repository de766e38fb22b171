/*
 * Checks that a clip made from a bundle symbol can be swapped for an object of the program's own
 * class while everything around it carries on. The fixture builds timelines in memory, without a
 * bundle file, and shares one BundleInstances among its factories. The tests convert a child by
 * its dotted path, then move the parent's timeline or unload the instances to see that the new
 * object has really taken the old one's place. The last test makes such an object directly by
 * symbol name instead.
 */
#include <gtest/gtest.h>

#include "platform/bundle/BundleInstances.hpp"
#include "platform/bundle/ConvertChild.hpp"
#include "platform/bundle/SymbolSpace.hpp"
#include "platform/display/Stage.hpp"
#include "support/LogCapture.hpp"

using namespace llyfr;

namespace {

// A class whose picture is a symbol, with an argument of its own before the timeline.
class Badge : public Clip {
public:
    // The class's own arguments come first and the timeline last; convert_child_as and create_as
    // are called with just the number and supply the timeline themselves.
    Badge(int number, std::shared_ptr<const Timeline> timeline) : Clip(std::move(timeline)), number(number) {}
    int number;
};

// A window symbol of three frames: a backdrop clip below, and `yes_btn` (a two-frame button
// symbol) at x 40 on frame 1, x 80 from frame 2, gone on frame 3.
struct Fixture {
    std::shared_ptr<BundleInstances> instances = std::make_shared<BundleInstances>();
    std::shared_ptr<SymbolFactory> button;
    std::shared_ptr<SymbolFactory> window;

    Fixture() {
        auto btn = std::make_shared<Timeline>();
        btn->total_frames = 2;
        btn->stops = {1};
        button = std::make_shared<SymbolFactory>("YesButton", btn, instances);
        auto backdrop = std::make_shared<SymbolFactory>("Backdrop", std::make_shared<Timeline>(), instances);

        auto tl = std::make_shared<Timeline>();
        tl->total_frames = 3;
        TimelineLayer back;
        back.keys.push_back(Keyframe{1, backdrop, "warning_bg", {}, false, nullptr, 1});
        TimelineLayer buttons;
        ChildState at40;
        at40.x = 40;
        at40.y = 10;
        // Copied from the first state, so only x differs and y stays 10.
        ChildState at80 = at40;
        at80.x = 80;
        // Frames 1 and 2 share instance number 7, which makes the second keyframe a move of the
        // same object. The keyframe on frame 3 has no factory, so it empties the layer.
        buttons.keys.push_back(Keyframe{1, button, "yes_btn", at40, false, nullptr, 7});
        buttons.keys.push_back(Keyframe{2, button, "yes_btn", at80, false, nullptr, 7});
        buttons.keys.push_back(Keyframe{3, nullptr, "", {}, false, nullptr, 0});
        // The first layer lies lowest, which puts the backdrop at child index 0 and the button at
        // index 1.
        tl->layers = {back, buttons};
        window = std::make_shared<SymbolFactory>("Window", tl, instances);
    }
};

}  // namespace

TEST(ConvertChild, TheTimelineKeepsTheConvertedChildAsItsOwn) {
    Fixture f;
    auto root = std::make_shared<Container>();
    auto win = f.window->create_clip();
    win->set_name("sure_window");
    root->add_child(win);
    // The window's timeline has no stops of its own, so it is held on frame 1 here and moved only
    // by the goto calls below.
    win->stop();
    DisplayObject* placed = win->find("yes_btn");
    ASSERT_NE(placed, nullptr);

    auto badge = convert_child_as<Badge>(*root, "sure_window.yes_btn", "test", 5);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->number, 5);
    EXPECT_EQ(badge->timeline(), f.button->timeline());
    EXPECT_EQ(badge->name(), "yes_btn");
    // The new object takes the old one's slot above the backdrop rather than being added at the
    // end of the list by chance of order; its name, position and factory are carried over as well.
    EXPECT_EQ(win->child_index(badge.get()), 1);
    EXPECT_EQ(win->find("yes_btn"), badge.get());
    EXPECT_DOUBLE_EQ(badge->x(), 40);
    EXPECT_DOUBLE_EQ(badge->y(), 10);
    EXPECT_EQ(win->placing_factory(badge.get()), f.button);

    // Converting again hands back the same object.
    EXPECT_EQ(convert_child_as<Badge>(*root, "sure_window.yes_btn", "test", 9), badge);

    win->goto_and_stop(2);  // same instance: moved, not made afresh
    EXPECT_EQ(win->find("yes_btn"), badge.get());
    EXPECT_DOUBLE_EQ(badge->x(), 80);
    win->goto_and_stop(3);  // the layer empties: the converted child goes
    // The timeline can take away an object it did not create itself, because the conversion handed
    // over the old clip's place in its layer.
    EXPECT_EQ(badge->parent(), nullptr);
    EXPECT_EQ(win->find("yes_btn"), nullptr);
}

TEST(ConvertChild, CodeThatSetTheStateKeepsItAndTheBundleStillStopsTheNewObject) {
    Fixture f;
    auto root = std::make_shared<Container>();
    auto win = f.window->create_clip();
    root->add_child(win);
    win->set_name("w");
    win->stop();
    // Setting the state from code, before the conversion, makes the timeline stop applying its
    // keyframes to this child. The converted object must inherit that as well as the hidden state.
    win->find("yes_btn")->set_visible(false);
    size_t before = f.instances->live_count();

    auto badge = convert_child_as<Badge>(*root, "w.yes_btn", "test", 1);
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->visible());
    win->goto_and_stop(2);
    // Frame 2 asks for x 80, so staying at 40 shows the keyframe was not applied.
    EXPECT_DOUBLE_EQ(badge->x(), 40) << "code had taken the state over; the timeline leaves it";
    EXPECT_EQ(f.instances->live_count(), before) << "the old clip is gone, the new one is recorded";

    // Started on purpose, so that the check after unload shows a playing object being stopped and
    // not one that was already at rest.
    badge->play();
    f.instances->unload();
    EXPECT_FALSE(badge->is_playing());
}

// Covers two failures, a path that leads nowhere and a clip without a symbol. Both give null and
// one log line holding the caller's text and the path, and the plain clip stays where it was.
TEST(ConvertChild, MissingOrPlainObjectsAreLoggedAndLeftAlone) {
    Fixture f;
    auto root = std::make_shared<Container>();
    auto win = f.window->create_clip();
    win->set_name("w");
    root->add_child(win);
    auto plain = std::make_shared<Clip>();  // no symbol behind it
    plain->set_name("plain");
    win->add_child(plain);
    test::LogCapture log;
    EXPECT_EQ(convert_child_as<Badge>(*root, "w.no_btn", "SpotTheDifPage: [init]", 1), nullptr);
    EXPECT_EQ(convert_child_as<Badge>(*root, "w.plain", "SpotTheDifPage: [init]", 1), nullptr);
    EXPECT_EQ(log.count_containing({"SpotTheDifPage: [init]", "w.no_btn"}), 1u);
    EXPECT_EQ(log.count_containing({"SpotTheDifPage: [init]", "w.plain"}), 1u);
    EXPECT_EQ(win->find("plain"), plain.get());
}

TEST(ConvertChild, CodeAddedSymbolClipsConvertOnTheirOwnTimeline) {
    Fixture f;
    auto root = std::make_shared<Container>();
    auto added = f.button->create_clip();
    added->set_name("extra");
    added->set_position(3, 4);
    // An empty clip in front puts the symbol clip at index 1, so the check below would notice a
    // replacement placed at the bottom.
    root->add_child(std::make_shared<Clip>());
    root->add_child(added);
    auto badge = convert_child_as<Badge>(*root, "extra", "test", 2);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(root->child_index(badge.get()), 1);
    EXPECT_EQ(badge->timeline(), f.button->timeline());
    EXPECT_DOUBLE_EQ(badge->x(), 3);
}

TEST(SymbolSpace, CreateAsMakesTheClassOnTheSymbolsTimelineAndRecordsIt) {
    Fixture f;
    SymbolSpace space;
    space.define("YesButton", f.button);
    size_t before = f.instances->live_count();
    auto badge = space.create_as<Badge>("YesButton", 3);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->number, 3);
    EXPECT_EQ(badge->timeline(), f.button->timeline());
    EXPECT_EQ(badge->total_frames(), 2);
    // Nothing is replaced here, so the count of live instances grows by one, unlike in a
    // conversion, where it stays level.
    EXPECT_EQ(f.instances->live_count(), before + 1);
    // An unknown symbol name gives null instead of an object without a timeline.
    EXPECT_EQ(space.create_as<Badge>("Nothing", 3), nullptr);
}
