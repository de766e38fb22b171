/*
 * Runs callbacks on one owning thread in a fixed order each tick, and hands background work to a
 * small pool of threads. Registering appends an entry to one of the lists in Impl and returns a
 * Connection made from that list and the entry's id. tick() reads the clock once, then goes
 * through the lists phase by phase. Tick stamps on entries and snapshots of ids hold work back for
 * a later tick. The callback lists take no lock and rely on check_thread; the job queue and its
 * results are shared with the workers under Impl::mutex.
 */
#include "platform/time/Scheduler.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <thread>

#include "platform/core/Assert.hpp"
#include "platform/log/Log.hpp"

namespace llyfr {

namespace {
// Times computed from tick counts and delays differ in the last bits; a call due within a
// microsecond of a tick belongs to that tick.
constexpr Seconds EPS = 1e-6;
}  // namespace

// A list of callbacks that may change while it is being walked.
template <class Entry>
class CallbackList : public Registry {
public:
    // Overwrites whatever id the caller put in. Ids start at 1 and rise, so 0 can stand for "no
    // entry" and a larger id means a later registration.
    uint64_t add(Entry e) {
        e.id = next_id++;
        entries.push_back(std::move(e));
        return entries.back().id;
    }
    // Marks the entry dead before trying to erase it, so a callback can disconnect itself or
    // another entry in the middle of a walk; the erasing then waits for the walk's end.
    void unregister(uint64_t id) override {
        for (auto& e : entries)
            if (e.id == id) e.alive = false;
        compact();
    }
    bool is_registered(uint64_t id) const override {
        for (auto& e : entries)
            if (e.id == id && e.alive) return true;
        return false;
    }
    void compact() {
        if (walking > 0) return;
        std::erase_if(entries, [](const Entry& e) { return !e.alive; });
    }
    size_t live() const {
        size_t n = 0;
        for (auto& e : entries) n += e.alive ? 1 : 0;
        return n;
    }
    // The pointer outlives an add but not a compact, so look the entry up again after running a
    // callback that might have disconnected it.
    Entry* get(uint64_t id) {
        for (auto& e : entries)
            if (e.id == id && e.alive) return &e;
        return nullptr;
    }
    std::deque<Entry> entries;  // a deque: adding during a walk keeps references valid
    uint64_t next_id = 1;
    int walking = 0;
};

struct Hook {
    uint64_t id = 0;
    bool alive = true;
    // The tick in progress at registration, or 0 between ticks. A hook added during tick 5 is
    // stamped 5 and first runs in tick 6.
    uint64_t added_tick = 0;
    std::function<void()> fn;
};

struct Delayed {
    uint64_t id = 0;
    bool alive = true;
    Seconds due = 0;
    uint64_t scheduled_tick = 0;
    std::function<void()> fn;
};

struct Timer {
    uint64_t id = 0;
    bool alive = true;
    Seconds period = 0;
    // Periods are counted from here rather than from the last firing, so rounding to ticks does
    // not build up as drift.
    Seconds start = 0;
    uint64_t created_tick = 0;
    int repeat = 0;
    int fired = 0;
    std::function<void(int)> on_fire;
    std::function<void()> on_done;
};

// A posted completion, and the main-thread half of a background job (its `done`).
struct Completion {
    uint64_t id = 0;
    bool alive = true;
    uint64_t job = 0;  // the job it completes; 0 for a post
    std::function<void()> fn;
};

// The worker half of a background job.
struct Job {
    uint64_t id;
    // The tick count when the job was handed in, not when a worker picked it up.
    uint64_t started_tick;
    std::function<void()> work;
};

struct Scheduler::Impl {
    // Indexed by the value of TickPhase, so a new phase needs a slot here too.
    std::shared_ptr<CallbackList<Hook>> hooks[3] = {std::make_shared<CallbackList<Hook>>(),
                                                    std::make_shared<CallbackList<Hook>>(),
                                                    std::make_shared<CallbackList<Hook>>()};
    std::shared_ptr<CallbackList<Hook>> listeners = std::make_shared<CallbackList<Hook>>();
    std::shared_ptr<CallbackList<Delayed>> delayed = std::make_shared<CallbackList<Delayed>>();
    std::shared_ptr<CallbackList<Timer>> timers = std::make_shared<CallbackList<Timer>>();
    std::shared_ptr<CallbackList<Completion>> posted = std::make_shared<CallbackList<Completion>>();
    std::shared_ptr<CallbackList<Completion>> job_done = std::make_shared<CallbackList<Completion>>();

    // Background work.
    mutable std::mutex mutex;
    std::condition_variable cv_work;
    std::condition_variable cv_done;
    std::deque<Job> queue;
    std::map<uint64_t, Job> finished;        // by job id: completions run in the order jobs began
    std::map<uint64_t, uint64_t> in_flight;  // job id -> tick it started in
    uint64_t next_job = 1;
    bool quitting = false;
    std::vector<std::thread> workers;

    // Takes one job at a time and runs it without the lock, so other workers and the main thread
    // can go on. A std::exception from the work is logged and the job still goes to finished, so
    // its completion runs all the same.
    void worker_loop() {
        while (true) {
            Job job;
            {
                std::unique_lock lock(mutex);
                cv_work.wait(lock, [&] { return quitting || !queue.empty(); });
                // Leaves only once the queue is empty: jobs already queued at shutdown are still
                // worked off.
                if (quitting && queue.empty()) return;
                job = std::move(queue.front());
                queue.pop_front();
            }
            try {
                if (job.work) job.work();
            } catch (const std::exception& ex) {
                log_line(std::string("Scheduler: background work failed: ") + ex.what());
            }
            {
                std::lock_guard lock(mutex);
                uint64_t id = job.id;
                finished.emplace(id, std::move(job));
            }
            cv_done.notify_all();
        }
    }

    // Called with the mutex held; threads are made at the first job. hardware_concurrency may
    // report 0, which gives one worker, while 8 gives three.
    void start_workers() {
        if (!workers.empty()) return;
        unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 3u);
        for (unsigned i = 0; i < n; ++i) workers.emplace_back([this] { worker_loop(); });
    }

    // The flag is set under the mutex so that a worker about to sleep cannot miss it. The joins
    // must come before the members are destroyed, since workers use them through a raw this.
    ~Impl() {
        {
            std::lock_guard lock(mutex);
            quitting = true;
        }
        cv_work.notify_all();
        for (auto& t : workers) t.join();
    }
};

// A rate that is zero, negative, NaN or infinite becomes 30. The clock is held by reference and
// must outlive the scheduler.
Scheduler::Scheduler(const Clock& clock, double ticks_per_second)
    : _clock(clock),
      _fps(ticks_per_second > 0 && std::isfinite(ticks_per_second) ? ticks_per_second : 30),
      _impl(std::make_shared<Impl>()) {}

Scheduler::~Scheduler() = default;

// Between ticks this stays at the last tick's time, so delays count from there: after a tick at
// 2.0 s, call_later(0.5) made at 2.02 s falls due at 2.5 s.
Seconds Scheduler::now() const { return _started ? _now : _clock.now(); }

void Scheduler::check_thread() const {
    LLYFR_ASSERT(std::this_thread::get_id() == _thread,
                 "Scheduler: ticks and registrations belong to the thread that made the scheduler; from a "
                 "worker, hand the result to run_in_background's done instead");
}

namespace {
// False means the call threw, which lets the caller drop the entry. An empty std::function also
// lands here, as it throws std::bad_function_call.
template <class F>
bool guarded(const char* what, F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& ex) {
        log_line(std::string("Scheduler: ") + what + " failed and was removed: " + ex.what());
    } catch (...) {
        log_line(std::string("Scheduler: ") + what + " failed and was removed");
    }
    return false;
}

void run_hooks(CallbackList<Hook>& list, uint64_t tick, const char* what, bool remove_on_throw) {
    list.walking++;
    // The fixed count leaves out hooks added to this list during the walk. The stamp check is
    // needed as well: an input hook may add a tween hook before the tween list is counted.
    size_t n = list.entries.size();
    for (size_t i = 0; i < n; ++i) {
        auto& e = list.entries[i];
        if (!e.alive || e.added_tick >= tick) continue;
        // Called in place: entries stay put while the list is walked (a deque, compacted only
        // after the walk), so a hook that disconnects itself keeps its function until then.
        if (!guarded(what, e.fn) && remove_on_throw) e.alive = false;
    }
    list.walking--;
    list.compact();
}
}  // namespace

void Scheduler::tick() {
    check_thread();
    LLYFR_ASSERT(!_in_tick,
                 "Scheduler::tick: a tick runs to its end before the next one; do not tick from a callback");
    if (_in_tick) return;
    auto impl = _impl;
    _now = _clock.now();
    _started = true;
    // Raised before any phase runs, so entries stamped in earlier ticks compare below it and those
    // made from now on compare equal.
    ++_tick;
    _in_tick = true;

    run_hooks(*impl->hooks[static_cast<int>(TickPhase::Input)], _tick, "an input hook", false);
    run_hooks(*impl->hooks[static_cast<int>(TickPhase::Frames)], _tick, "a frame hook", false);
    run_hooks(*impl->listeners, _tick, "a tick listener", true);
    run_hooks(*impl->hooks[static_cast<int>(TickPhase::Tweens)], _tick, "a tween hook", false);

    // Delayed calls that fell due, earliest first (ties in the order they were made).
    {
        auto& list = *impl->delayed;
        // Works from a copy of times and ids, because a callback may add or cancel calls and this
        // loop does not hold off compaction.
        std::vector<std::pair<Seconds, uint64_t>> due;
        for (auto& d : list.entries)
            if (d.alive && d.scheduled_tick < _tick && d.due <= _now + EPS) due.emplace_back(d.due, d.id);
        std::sort(due.begin(), due.end());
        for (auto& [t, id] : due) {
            Delayed* d = list.get(id);
            if (!d) continue;  // cancelled by an earlier call
            // The function is moved out and the entry marked dead first, so it can still run to
            // its end if something it does compacts the list.
            auto fn = std::move(d->fn);
            d->alive = false;
            guarded("a delayed call", fn);
        }
        list.compact();
    }
    // Millisecond timers.
    {
        auto& list = *impl->timers;
        list.walking++;
        size_t n = list.entries.size();
        for (size_t i = 0; i < n; ++i) {
            if (!list.entries[i].alive || list.entries[i].created_tick >= _tick) continue;
            uint64_t id = list.entries[i].id;
            Timer& t0 = list.entries[i];
            // Whole periods since the start, not since the last tick. With a 10 ms period started
            // at 1.000 s, a tick at 1.033 s gives 3; if one firing is already counted, the loop
            // below makes two more.
            auto periods = static_cast<long long>(std::floor((_now - t0.start) / t0.period + EPS));
            while (true) {
                // Looked up on every turn, since on_fire may disconnect its own timer, which ends
                // the catching up at once.
                Timer* t = list.get(id);
                if (!t || t->fired >= periods || (t->repeat > 0 && t->fired >= t->repeat)) break;
                t->fired++;
                int count = t->fired;
                auto fn = t->on_fire;
                if (!guarded("a timer", [&] { fn(count); })) {
                    if ((t = list.get(id))) t->alive = false;
                    break;
                }
            }
            Timer* t = list.get(id);
            // Reached in the same tick as the last firing. A timer that was disconnected or threw
            // is no longer found, so its on_done does not run.
            if (t && t->repeat > 0 && t->fired >= t->repeat) {
                auto done = std::move(t->on_done);
                t->alive = false;
                if (done) guarded("a timer's end", done);
            }
        }
        list.walking--;
        list.compact();
    }
    // Completions. Posts made from here on wait for the next tick.
    {
        // Posts made earlier in this same tick are already in the list and run now.
        std::vector<uint64_t> posted;
        for (auto& c : impl->posted->entries)
            if (c.alive) posted.push_back(c.id);
        std::vector<Job> ready;
        {
            std::unique_lock lock(impl->mutex);
            if (_clock.is_virtual()) {
                // Every job begun before this tick completes now: reproducible runs.
                impl->cv_done.wait(lock, [&] {
                    // Jobs begun during this tick are not waited for. The wait lets go of the
                    // mutex, so workers can store their results.
                    for (auto& [id, started] : impl->in_flight)
                        if (started < _tick && !impl->finished.count(id)) return false;
                    return true;
                });
            }
            for (auto it = impl->finished.begin(); it != impl->finished.end();) {
                // A job begun in this tick stays in finished until the next one, even if its work
                // is over.
                if (it->second.started_tick < _tick) {
                    impl->in_flight.erase(it->first);
                    // Collected here and run after the lock is released: a completion may call
                    // run_in_background, which takes the same mutex.
                    ready.push_back(std::move(it->second));
                    it = impl->finished.erase(it);
                } else {
                    ++it;
                }
            }
        }
        // A completion leaves its list before it runs, so its handle reads as disconnected
        // from then on; one disconnected earlier in this phase does not run.
        auto run = [](CallbackList<Completion>& list, uint64_t id) {
            Completion* c = list.get(id);
            if (!c) return;
            auto fn = std::move(c->fn);
            c->alive = false;
            if (fn) guarded("a completion", fn);
        };
        for (uint64_t id : posted) run(*impl->posted, id);
        impl->posted->compact();
        auto& done = *impl->job_done;
        for (auto& job : ready) {
            // Stays 0 when the job had no done or its entry is already gone; the job is then
            // simply dropped.
            uint64_t entry = 0;
            for (auto& c : done.entries)
                if (c.job == job.id) entry = c.id;
            if (entry) run(done, entry);
        }
        done.compact();
    }
    _in_tick = false;
}

Connection Scheduler::add_phase_hook(TickPhase phase, std::function<void()> fn) {
    check_thread();
    auto& list = _impl->hooks[static_cast<int>(phase)];
    // Platform hooks run from the next tick on, like listeners.
    uint64_t id = list->add(Hook{0, true, _in_tick ? _tick : 0, std::move(fn)});
    return Connection(list, id);
}

Connection Scheduler::on_tick(std::function<void()> fn) {
    check_thread();
    uint64_t id = _impl->listeners->add(Hook{0, true, _in_tick ? _tick : 0, std::move(fn)});
    return Connection(_impl->listeners, id);
}

Connection Scheduler::call_later(Seconds delay, std::function<void()> fn) {
    check_thread();
    // Written as a negated test because every comparison with NaN is false.
    if (!(delay >= 0)) delay = 0;  // NaN and negative delays run at the next tick
    uint64_t id = _impl->delayed->add(Delayed{0, true, now() + delay, _tick, std::move(fn)});
    return Connection(_impl->delayed, id);
}

Connection Scheduler::add_timer(double period_ms, int repeat, std::function<void(int)> on_fire,
                                std::function<void()> on_done) {
    check_thread();
    if (!(period_ms > 0)) {
        log_line("Scheduler: a timer needs a period above 0 ms (got " + std::to_string(period_ms) +
                 "); using 1 ms");
        period_ms = 1;
    }
    Timer t;
    t.period = period_ms / 1000.0;
    t.start = now();
    t.created_tick = _tick;
    // A negative count becomes 0, which means no limit.
    t.repeat = std::max(0, repeat);
    t.on_fire = std::move(on_fire);
    t.on_done = std::move(on_done);
    uint64_t id = _impl->timers->add(std::move(t));
    return Connection(_impl->timers, id);
}

Connection Scheduler::post(std::function<void()> fn) {
    check_thread();
    uint64_t id = _impl->posted->add(Completion{0, true, 0, std::move(fn)});
    return Connection(_impl->posted, id);
}

Connection Scheduler::run_in_background(std::function<void()> work, std::function<void()> done) {
    check_thread();
    auto& impl = *_impl;
    uint64_t job = 0;
    {
        std::lock_guard lock(impl.mutex);
        impl.start_workers();
        job = impl.next_job++;
        // Recorded under the same lock as the queue entry, so no worker can finish a job before
        // in_flight knows of it.
        impl.in_flight.emplace(job, _tick);
        impl.queue.push_back(Job{job, _tick, std::move(work)});
    }
    impl.cv_work.notify_one();
    if (!done) return Connection();
    // Adding this after the job is queued loses nothing, even if the work has already finished:
    // only tick() looks it up, on this same thread.
    uint64_t id = impl.job_done->add(Completion{0, true, job, std::move(done)});
    return Connection(impl.job_done, id);
}

// Counts jobs whose work is over but which no tick has collected yet. A job leaves the count just
// before its done runs.
size_t Scheduler::pending_jobs() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->in_flight.size();
}

size_t Scheduler::tick_listener_count() const { return _impl->listeners->live(); }
size_t Scheduler::pending_call_count() const {
    return _impl->delayed->live() + _impl->timers->live() + _impl->posted->live() + _impl->job_done->live();
}

}  // namespace llyfr
