#pragma once
// Runs the application's single thread one tick at a time. Each tick, in this order:
//   1. input events            (phase Input)
//   2. frame advance of clips  (phase Frames; clips run their frame actions)
//   3. per-tick listeners      (on_tick)
//   4. tweens                  (phase Tweens)
//   5. delayed calls and millisecond timers that fell due
//   6. completions: loads, downloads, sound ends (post, and work finished on other threads)
// A delayed call never runs in the tick that scheduled it: a delay of 0 runs at the next tick.
// A millisecond timer fires once per elapsed period on each tick, however short the period,
// so its effect does not depend on the tick rate. A listener that throws is logged and
// removed; the loop goes on. Adding or removing registrations during a tick is safe.
// Everything but the work of background jobs happens on the thread that made the scheduler.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/Connection.hpp"
#include "platform/time/Clock.hpp"

namespace llyfr {

enum class TickPhase { Input, Frames, Tweens };

class Scheduler {
public:
    // `ticks_per_second`: the display rate (default 30, `--fps`).
    explicit Scheduler(const Clock& clock, double ticks_per_second = 30);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    const Clock& clock() const { return _clock; }
    double ticks_per_second() const { return _fps; }
    Seconds tick_interval() const { return 1.0 / _fps; }
    // Ticks run so far (the one in progress included).
    uint64_t tick_count() const { return _tick; }
    // The time of the tick in progress, or of the last one; the clock's time before any.
    Seconds now() const;
    bool in_tick() const { return _in_tick; }

    // Runs one tick at the clock's present time.
    void tick();

    // The platform's services hook into the fixed phases (input, clips, tweens).
    Connection add_phase_hook(TickPhase phase, std::function<void()> fn);
    // Book components' per-tick work (an "enter frame" listener).
    Connection on_tick(std::function<void()> fn);
    // Runs `fn` once, `delay` seconds from now (at the first tick at or after that time, and
    // never in this tick). Disconnect the result to cancel.
    Connection call_later(Seconds delay, std::function<void()> fn);
    // Fires `on_fire(count)` every `period_ms` milliseconds, `repeat` times (0: until
    // disconnected), then `on_done` once.
    Connection add_timer(double period_ms, int repeat, std::function<void(int)> on_fire,
                         std::function<void()> on_done = {});
    // Runs `fn` in the completion phase of the next tick (main thread only). Disconnect the
    // result to cancel.
    Connection post(std::function<void()> fn);

    // [SECTION] work on other threads
    // Starts a background job: `work` runs on a worker thread, then `done` on the main thread in
    // a later tick's completion phase. With a virtual clock, a job started before a tick always
    // completes in that tick (the tick waits for it), so headless runs are reproducible.
    // The result is the handle of `done`: once disconnected, `done` never runs (the work, which
    // may be under way, still runs to its end). An empty `done` registers nothing.
    Connection run_in_background(std::function<void()> work, std::function<void()> done);
    // Jobs started and not yet completed, disconnected ones too.
    size_t pending_jobs() const;

    // Registrations still alive (tests check that components clean up).
    size_t tick_listener_count() const;
    // Delayed calls, timers, posts and the `done` of background jobs still to come.
    size_t pending_call_count() const;

private:
    struct Impl;
    void check_thread() const;
    const Clock& _clock;
    std::thread::id _thread = std::this_thread::get_id();
    double _fps;
    uint64_t _tick = 0;
    bool _in_tick = false;
    Seconds _now = 0;
    bool _started = false;
    std::shared_ptr<Impl> _impl;
};

}  // namespace llyfr
