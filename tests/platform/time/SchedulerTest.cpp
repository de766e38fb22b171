/*
 * Drives a scheduler by hand on a virtual clock and checks what runs in which tick, and in what
 * order. A step sets the clock to the time of the next tick and then calls tick(), which runs
 * listeners, delayed calls, timers and completions. The callbacks leave their marks in local lists
 * and counters, which the test reads between steps. The first test steps a whole Platform instead,
 * to see input, frame actions and tweens take their places around the scheduler's own phases.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "platform/Platform.hpp"
#include "platform/display/Clip.hpp"
#include "platform/time/Scheduler.hpp"
#include "support/LogCapture.hpp"

using namespace llyfr;

namespace {
// `clock` must stay declared before `s`: members are built in that order, and `s` is given the
// clock in its constructor.
struct Ticker {
    VirtualClock clock;
    Scheduler s;
    double fps;
    int n = 0;
    explicit Ticker(double rate = 30) : s(clock, rate), fps(rate) {}
    void step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            // The time is worked out afresh from the count rather than summed, so rounding errors
            // cannot build up: at 30 a second, step 15 is exactly 15 / 30 = 0.5.
            clock.set(++n / fps);
            s.tick();
        }
    }
};
}  // namespace

TEST(Scheduler, PhasesRunInOrderWithinATick) {
    Platform p;
    std::vector<std::string> order;
    auto clip = std::make_shared<Clip>(3);
    clip->set_frame_action(1, [&](Clip&) { order.push_back("frame"); });
    p.stage().add_child(clip);
    p.stage().add_event_listener("pointer_down", [&](Event&) { order.push_back("input"); });
    p.scheduler().on_tick([&] { order.push_back("tick"); });
    auto obj = std::make_shared<Clip>();
    p.tweens().to(obj, 1, {.x = 10, .on_update = [&] {
                               if (order.size() < 6) order.push_back("tween");
                           }});
    p.scheduler().call_later(0, [&] { order.push_back("delayed"); });
    p.scheduler().add_timer(1, 1, [&](int) { order.push_back("timer"); });
    p.scheduler().post([&] { order.push_back("completion"); });
    p.input().press({1, 1});
    p.step();
    // The frame action was registered before the input listener yet comes second, so the order
    // follows the phases and not the registrations.
    EXPECT_EQ(order, (std::vector<std::string>{"input", "frame", "tick", "tween", "delayed", "timer",
                                               "completion"}));
}

TEST(Scheduler, ListenersMayRemoveThemselvesOrOthersDuringATick) {
    Ticker t;
    std::vector<std::string> ran;
    // These are declared first because the listeners capture them by reference; all three are
    // filled in before the first tick reads them.
    Connection a, b, c;
    a = t.s.on_tick([&] {
        ran.push_back("a");
        a.disconnect();
    });
    b = t.s.on_tick([&] {
        ran.push_back("b");
        c.disconnect();
    });
    c = t.s.on_tick([&] { ran.push_back("c"); });
    // The returned Connection is dropped here, yet the listener stays: letting go of a handle does
    // not disconnect it.
    t.s.on_tick([&] {
        ran.push_back("d");
        if (t.s.tick_count() == 1) t.s.on_tick([&] { ran.push_back("added"); });  // from the next tick on
    });
    t.step();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "d"}));
    ran.clear();
    t.step();
    EXPECT_EQ(ran, (std::vector<std::string>{"b", "d", "added"}));
    // Four listeners and the one added, less `a` and `c`, leave three.
    EXPECT_EQ(t.s.tick_listener_count(), 3u);
}

TEST(Scheduler, AThrowingListenerIsLoggedAndRemoved) {
    Ticker t;
    int good = 0;
    t.s.on_tick([] { throw std::runtime_error("boom"); });
    t.s.on_tick([&] { ++good; });
    test::LogCapture log;
    t.step(3);
    EXPECT_EQ(good, 3);
    // Three ticks but one log line: the listener threw on the first and was gone by the second.
    EXPECT_EQ(log.count_containing({"boom"}), 1u);
    EXPECT_EQ(t.s.tick_listener_count(), 1u);
}

TEST(Scheduler, DelayedCallsRunAtTheirTimeAndCanBeCancelled) {
    for (double fps : {30.0, 60.0}) {
        Ticker t(fps);
        std::vector<std::string> ran;
        t.s.call_later(0, [&] { ran.push_back("zero"); });
        t.s.call_later(0.5, [&] { ran.push_back("half"); });
        auto cancelled = t.s.call_later(0.25, [&] { ran.push_back("cancelled"); });
        cancelled.disconnect();
        t.step();
        EXPECT_EQ(ran, (std::vector<std::string>{"zero"})) << fps;
        // Both sides of the boundary: one tick before 0.5 s nothing, at 0.5 s it runs.
        int ticks_to_half = static_cast<int>(0.5 * fps);
        // One tick has already run, so this reaches 1 + 13 = 14 ticks (0.467 s) at 30 a second and
        // 1 + 28 = 29 ticks (0.483 s) at 60.
        t.step(ticks_to_half - 2);
        EXPECT_EQ(ran.size(), 1u) << fps;
        t.step();
        EXPECT_EQ(ran, (std::vector<std::string>{"zero", "half"})) << fps;
        EXPECT_EQ(t.s.pending_call_count(), 0u);
    }
}

TEST(Scheduler, ZeroDelayScheduledDuringATickRunsAtTheNext) {
    Ticker t;
    int at_tick = 0;
    t.s.on_tick([&] {
        // Delayed calls run after tick listeners within a tick, so this one could still run in
        // tick 1; it must be held back until tick 2.
        if (t.s.tick_count() == 1) t.s.call_later(0, [&] { at_tick = static_cast<int>(t.s.tick_count()); });
    });
    t.step(3);
    EXPECT_EQ(at_tick, 2);
}

TEST(Scheduler, TimersFireOncePerElapsedPeriodWhateverTheTickRate) {
    // A 10 ms timer over 0.1 s fires 10 times at 30 and at 60 ticks a second.
    for (double fps : {30.0, 60.0}) {
        Ticker t(fps);
        int fired = 0;
        t.s.add_timer(10, 0, [&](int) { ++fired; });
        // This is 3 ticks at 30 a second and 6 at 60, so a single tick has to fire the timer more
        // than once to reach ten. The repeat count of 0 does not end it.
        t.step(static_cast<int>(0.1 * fps));
        EXPECT_EQ(fired, 10) << fps;
    }
    // Repeat counts: three fires, then the end, then nothing.
    Ticker t;
    std::vector<int> counts;
    bool done = false;
    t.s.add_timer(
        50, 3, [&](int c) { counts.push_back(c); }, [&] { done = true; });
    // Thirty ticks are a whole second, room for twenty periods of 50 ms, so it is the repeat count
    // that stops the timer.
    t.step(30);
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(done);
    EXPECT_EQ(t.s.pending_call_count(), 0u);
}

TEST(Scheduler, BackgroundJobsCompleteOnALaterTickInOrder) {
    Ticker t;
    std::vector<int> done;
    std::atomic<int> worked{0};
    // `i` is captured by value because the completion runs after the loop has ended; `worked` is
    // atomic because the work may run on other threads.
    for (int i = 0; i < 5; ++i) t.s.run_in_background([&] { ++worked; }, [&, i] { done.push_back(i); });
    EXPECT_TRUE(done.empty());
    // The test does no waiting of its own: it counts on this one step to find all five jobs
    // finished.
    t.step();
    EXPECT_EQ(worked.load(), 5);
    EXPECT_EQ(done, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(t.s.pending_jobs(), 0u);
}

TEST(Scheduler, PostsAndJobsAreCountedUntilTheyRunAndADisconnectedOneNeverRuns) {
    Ticker t;
    std::vector<std::string> ran;
    std::atomic<int> worked{0};
    auto post = t.s.post([&] { ran.push_back("post"); });
    auto dropped_post = t.s.post([&] { ran.push_back("dropped post"); });
    auto job = t.s.run_in_background([&] { ++worked; }, [&] { ran.push_back("job"); });
    auto dropped_job = t.s.run_in_background([&] { ++worked; }, [&] { ran.push_back("dropped job"); });
    // A job without a `done` leaves nothing to call back: only pending_jobs sees it.
    auto bare = t.s.run_in_background([&] { ++worked; }, {});
    EXPECT_FALSE(bare.connected());
    // Two posts and two jobs with a completion make four; `bare` is not among them.
    EXPECT_EQ(t.s.pending_call_count(), 4u);
    EXPECT_TRUE(post.connected() && job.connected());

    dropped_post.disconnect();
    dropped_job.disconnect();
    EXPECT_EQ(t.s.pending_call_count(), 2u);
    t.step();
    EXPECT_EQ(ran, (std::vector<std::string>{"post", "job"}));
    EXPECT_EQ(worked.load(), 3) << "a dropped job's work still runs";
    EXPECT_FALSE(post.connected() || job.connected());
    EXPECT_EQ(t.s.pending_call_count(), 0u);
    EXPECT_EQ(t.s.pending_jobs(), 0u);
}

TEST(Scheduler, ACompletionMayDropAnotherOfTheSamePhase) {
    Ticker t;
    std::vector<std::string> ran;
    Connection second_post, job;
    t.s.post([&] {
        ran.push_back("first");
        // Both handles are assigned below, before the step that runs this callback. The entries
        // they drop are already due in the phase now running, and must still be skipped.
        second_post.disconnect();
        job.disconnect();
        t.s.post([&] { ran.push_back("posted meanwhile"); });  // waits for the next tick
    });
    second_post = t.s.post([&] { ran.push_back("second"); });
    job = t.s.run_in_background([] {}, [&] { ran.push_back("job"); });
    t.step();
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
    t.step();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "posted meanwhile"}));
}
