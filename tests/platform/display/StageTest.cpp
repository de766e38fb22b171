#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Platform.hpp"
#include "platform/display/Clip.hpp"
#include "platform/display/Stage.hpp"

using namespace llyfr;

// The frame phase steps the clips the stage held when the phase began, in tree order, whatever
// the frame actions do to the tree meanwhile; most clips rest, so the stage keeps a list of
// those that move, and these cases change that list from inside and outside the phase.

namespace {

struct PhaseFixture : ::testing::Test {
    Platform platform;
    // Each frame shown, as "name:frame", in the order shown.
    std::vector<std::string> shown;

    std::shared_ptr<Clip> clip(const std::string& name, int frames, Container* parent = nullptr) {
        auto c = std::make_shared<Clip>(frames);
        c->set_name(name);
        for (int f = 1; f <= frames; ++f)
            c->set_frame_action(
                f, [this](Clip& k) { shown.push_back(k.name() + ":" + std::to_string(k.current_frame())); });
        (parent ? *parent : platform.stage()).add_child(c);
        return c;
    }
    // Runs `extra` as well when `c` shows `frame`.
    void on_frame(Clip& c, int frame, std::function<void()> extra) {
        c.set_frame_action(frame, [this, frame, extra](Clip& k) {
            shown.push_back(k.name() + ":" + std::to_string(frame));
            extra();
        });
    }
    std::vector<std::string> tick() {
        shown.clear();
        platform.step();
        return shown;
    }
};

using Shown = std::vector<std::string>;

}  // namespace

TEST_F(PhaseFixture, ParentsBeforeChildrenInTreeOrder) {
    auto a = clip("a", 3);
    auto a1 = clip("a1", 2, a.get());
    auto b = clip("b", 2);
    EXPECT_EQ(tick(), (Shown{"a:1", "a1:1", "b:1"}));
    EXPECT_EQ(tick(), (Shown{"a:2", "a1:2", "b:2"}));
    // Reordered between ticks: the new order from the next tick on.
    platform.stage().set_child_index(b.get(), 0);
    EXPECT_EQ(tick(), (Shown{"b:1", "a:3", "a1:1"}));
}

TEST_F(PhaseFixture, ARestingClipStartedDuringThePhaseMovesIfItComesLater) {
    auto first = clip("first", 4);
    auto a = clip("a", 4);
    auto last = clip("last", 4);
    tick();
    first->stop();
    last->stop();
    tick();  // both now rest, and drop out of the moving clips
    on_frame(*a, 3, [&] {
        first->play();
        last->play();
    });
    // `last` comes after `a`: it moves in the tick that started it; `first` from the next.
    EXPECT_EQ(tick(), (Shown{"a:3", "last:2"}));
    EXPECT_EQ(tick(), (Shown{"first:2", "a:4", "last:3"}));
}

TEST_F(PhaseFixture, ARestingClipStartedAfterTheTreeChangedInThePhaseStillMoves) {
    auto a = clip("a", 4);
    auto last = clip("last", 4);
    tick();
    last->stop();
    tick();
    std::shared_ptr<Clip> fresh;
    on_frame(*a, 3, [&] {
        fresh = clip("fresh", 2);  // made in the phase: it waits for the next
        last->play();
    });
    EXPECT_EQ(tick(), (Shown{"a:3", "last:2"}));
    EXPECT_EQ(tick(), (Shown{"a:4", "last:3", "fresh:1"}));
}

TEST_F(PhaseFixture, AClipRemovedByAnEarlierActionDoesNotMoveAndGoesAfterThePhase) {
    auto a = clip("a", 4);
    std::weak_ptr<Clip> gone = clip("gone", 4);
    auto after = clip("after", 4);
    tick();
    on_frame(*a, 2, [&] { platform.stage().remove_child(gone.lock().get()); });
    EXPECT_EQ(tick(), (Shown{"a:2", "after:2"}));
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(tick(), (Shown{"a:3", "after:3"}));
}

TEST_F(PhaseFixture, AClipMovedByAnEarlierActionMovesOnceInThatTick) {
    auto a = clip("a", 4);
    auto holder = clip("holder", 1);
    auto moved = clip("moved", 4);
    tick();
    // Moved under a clip that comes before its old place: it still steps once, where it was.
    on_frame(*a, 2, [&] { holder->add_child(moved); });
    EXPECT_EQ(tick(), (Shown{"a:2", "moved:2"}));
    EXPECT_EQ(tick(), (Shown{"a:3", "moved:3"}));
}

TEST_F(PhaseFixture, ClipsAddedOutsideThePhaseShowTheirFirstFrameAtTheNext) {
    auto a = clip("a", 2);
    tick();
    auto holder = clip("holder", 1);
    auto inner = clip("inner", 3, holder.get());
    // Off the stage, it does not move; back on, it goes on from where it was.
    EXPECT_EQ(tick(), (Shown{"a:2", "holder:1", "inner:1"}));
    platform.stage().remove_child(holder.get());
    EXPECT_EQ(tick(), (Shown{"a:1"}));
    platform.stage().add_child(holder);
    EXPECT_EQ(tick(), (Shown{"a:2", "inner:2"}));
}
