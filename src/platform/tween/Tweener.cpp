/*
 * Runs timed changes of numbers, driven by a hook in the scheduler's Tweens phase. to() and
 * to_value() turn their arguments into a Tween with getters and setters, take_vars() fills in the
 * timing, and add() stores it and hands out a handle. On later ticks update() starts the tweens
 * that are due, writes the eased values and runs the callbacks, which may themselves add or kill
 * tweens. For that reason ending a tween only clears its alive flag, and dead tweens are erased
 * when no update is running.
 */
#include "platform/tween/Tweener.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "platform/log/Log.hpp"
#include "platform/time/Scheduler.hpp"

namespace llyfr {

namespace detail {
// One animated number. Clearing alive takes just this property out of its tween when another tween
// claims the same name; the others go on.
struct Prop {
    std::string name;
    std::function<double()> get;
    std::function<void(double)> set;
    double start = 0;
    double end = 0;
    bool short_rotation = false;
    bool alive = true;
};

struct Tween {
    uint64_t id = 0;
    bool alive = true;
    const void* owner = nullptr;
    bool weak_target = false;
    std::weak_ptr<DisplayObject> target;
    std::vector<Prop> props;
    Seconds duration = 0;
    // Scheduler time at which the tween is due, delay included.
    Seconds start_time = 0;
    uint64_t created_tick = 0;
    bool started = false;
    bool overwritten = false;
    bool from = false;
    bool overwrite = true;
    Ease ease = Ease::QuadOut;
    std::function<void()> on_start, on_update, on_complete;
};

}  // namespace detail
using detail::Prop;
using detail::Tween;

namespace {
// Negative, infinite and NaN durations become 0, which makes the tween jump to its end at its
// first due update.
Seconds checked_duration(Seconds d) {
    if (d >= 0 && std::isfinite(d)) return d;
    log_line("Tweener: a tween duration of " + std::to_string(d) + " s is not valid; using 0");
    return 0;
}

// The timing and the callbacks, which TweenVars and TweenValueVars name alike.
template <class Vars>
void take_vars(Tween& tw, Seconds duration, Vars& vars, const Scheduler& scheduler) {
    tw.duration = checked_duration(duration);
    tw.start_time = scheduler.now() + std::max(0.0, std::isfinite(vars.delay) ? vars.delay : 0.0);
    tw.created_tick = scheduler.tick_count();
    tw.from = vars.from;
    tw.overwrite = vars.overwrite;
    tw.ease = vars.ease;
    tw.on_start = std::move(vars.on_start);
    tw.on_update = std::move(vars.on_update);
    tw.on_complete = std::move(vars.on_complete);
    // The props must be in place before take_vars() is called. The swap happens here even when
    // there is a delay, and start() then leaves the start values alone.
    if (tw.from) {
        // The given values are the start; the present ones the end. Show the start at once.
        for (auto& p : tw.props) {
            p.start = p.end;
            p.end = p.get();
            p.set(p.start);
        }
    }
}

// An exception derived from std::exception is logged and stops here, so a callback failing that
// way does not keep the remaining tweens from being updated.
template <class F>
void call_guarded(const F& f, const char* what) {
    if (!f) return;
    try {
        f();
    } catch (const std::exception& ex) {
        log_line(std::string("Tweener: ") + what + " failed: " + ex.what());
    }
}
}  // namespace

struct Tweener::Impl : Registry {
    // A deque, because push_back leaves references to its elements valid: update() holds one while
    // callbacks may add tweens.
    std::deque<Tween> tweens;
    uint64_t next_id = 1;
    int walking = 0;

    void unregister(uint64_t id) override {
        for (auto& t : tweens)
            if (t.id == id) t.alive = false;
        compact();
    }
    bool is_registered(uint64_t id) const override {
        for (auto& t : tweens)
            if (t.id == id && t.alive) return true;
        return false;
    }
    void compact() {
        // Erasing during a walk would shift the elements under update()'s index and references, so
        // it waits until the walk is over.
        if (walking == 0) std::erase_if(tweens, [](const Tween& t) { return !t.alive; });
    }

    // Takes `tw`'s properties away from the other running tweens of its target; one left with
    // nothing to animate ends without its completion.
    void overwrite(Tween& tw) {
        // Set even when the tween takes nothing, so the takeover is considered once: in add()
        // without a delay, otherwise in start().
        tw.overwritten = true;
        if (!tw.overwrite) return;
        for (auto& other : tweens) {
            if (&other == &tw || !other.alive || other.owner != tw.owner) continue;
            if (!other.started && other.id > tw.id) continue;  // a later, delayed tween keeps its claim
            if (!other.started && other.start_time > tw.start_time) continue;
            bool any = false;
            for (auto& op : other.props) {
                if (!op.alive) continue;
                for (auto& p : tw.props)
                    if (p.name == op.name) op.alive = false;
                any = any || op.alive;
            }
            if (!any) other.alive = false;
        }
    }

    void start(Tween& tw) {
        tw.started = true;
        if (!tw.overwritten) overwrite(tw);
        if (!tw.from)
            for (auto& p : tw.props) p.start = p.get();
        // Needs the final start value, hence after the getters. From 350 to 10 the difference of
        // -340 becomes 20, so the end is 370 and the turn goes forward by 20 degrees.
        for (auto& p : tw.props)
            if (p.short_rotation) p.end = p.start + std::remainder(p.end - p.start, 360.0);
        call_guarded(tw.on_start, "a tween's start");
    }

    void update(Seconds now, uint64_t tick) {
        walking++;
        // Tweens added by callbacks lie beyond n and wait for a later tick, just as the
        // created_tick test makes those wait that were added earlier in this one.
        size_t n = tweens.size();
        for (size_t i = 0; i < n; ++i) {
            Tween& tw = tweens[i];
            if (!tw.alive || tw.created_tick >= tick) continue;
            if (tw.weak_target && tw.target.expired()) {
                tw.alive = false;
                continue;
            }
            Seconds elapsed = now - tw.start_time;
            if (elapsed < -1e-9) continue;
            if (!tw.started) start(tw);
            // on_start may have killed this tween.
            if (!tweens[i].alive) continue;
            double t = tw.duration > 0 ? std::clamp(elapsed / tw.duration, 0.0, 1.0) : 1.0;
            if (t > 1.0 - 1e-9) t = 1.0;
            double v = t >= 1.0 ? 1.0 : ease(tw.ease, t);
            // From 100 to 300 over 2 s, half a second gives t = 0.25; QuadOut makes that 0.4375
            // and the value 187.5.
            for (auto& p : tw.props)
                if (p.alive) p.set(p.start + (p.end - p.start) * v);
            call_guarded(tweens[i].on_update, "a tween's update");
            if (t >= 1.0 && tweens[i].alive) {
                // Marked as ended before the completion runs, so is_tweening() no longer counts it
                // when the callback asks or starts a follow-up.
                tweens[i].alive = false;
                auto done = std::move(tweens[i].on_complete);
                call_guarded(done, "a tween's completion");
            }
        }
        walking--;
        compact();
    }
};

Tweener::Tweener(Scheduler& scheduler) : _scheduler(scheduler), _impl(std::make_shared<Impl>()) {
    // The hook holds Impl weakly and locks it for the length of an update, so Impl outlives a
    // callback that destroys the Tweener.
    std::weak_ptr<Impl> weak = _impl;
    Scheduler* s = &_scheduler;
    _hook = _scheduler.add_phase_hook(TickPhase::Tweens, [weak, s] {
        if (auto impl = weak.lock()) impl->update(s->now(), s->tick_count());
    });
}

Tweener::~Tweener() { _hook.disconnect(); }

TweenHandle Tweener::to(const std::shared_ptr<DisplayObject>& target, Seconds duration, TweenVars vars) {
    if (!target) return {};
    Tween tw;
    tw.owner = target.get();
    tw.weak_target = true;
    tw.target = target;
    std::weak_ptr<DisplayObject> w = target;
    auto add_prop = [&](const char* name, const std::optional<double>& value,
                        double (DisplayObject::*get)() const, void (DisplayObject::*set)(double),
                        bool short_rot) {
        if (!value) return;
        Prop p;
        p.name = name;
        p.get = [w, get] {
            auto o = w.lock();
            return o ? ((*o).*get)() : 0.0;
        };
        p.set = [w, set](double v) {
            if (auto o = w.lock()) ((*o).*set)(v);
        };
        p.end = *value;
        p.short_rotation = short_rot;
        tw.props.push_back(std::move(p));
    };
    add_prop("x", vars.x, &DisplayObject::x, &DisplayObject::set_x, false);
    add_prop("y", vars.y, &DisplayObject::y, &DisplayObject::set_y, false);
    add_prop("scale_x", vars.scale_x, &DisplayObject::scale_x, &DisplayObject::set_scale_x, false);
    add_prop("scale_y", vars.scale_y, &DisplayObject::scale_y, &DisplayObject::set_scale_y, false);
    add_prop("alpha", vars.alpha, &DisplayObject::alpha, &DisplayObject::set_alpha, false);
    add_prop("rotation", vars.rotation, &DisplayObject::rotation, &DisplayObject::set_rotation,
             vars.short_rotation);
    take_vars(tw, duration, vars, _scheduler);
    return add(std::move(tw));
}

TweenHandle Tweener::add(Tween&& tw) {
    tw.id = _impl->next_id++;
    uint64_t id = tw.id;
    bool immediate = tw.start_time <= _scheduler.now() + 1e-9;
    // Stored first: overwrite() tells the tween from the others by its address in the deque.
    _impl->tweens.push_back(std::move(tw));
    // A tween without delay takes over its properties at once, so the tweens it replaces stop
    // exactly where they are now; a delayed one takes over when it starts.
    if (immediate) _impl->overwrite(_impl->tweens.back());
    return TweenHandle(Connection(_impl, id));
}

TweenHandle Tweener::to_value(const void* owner, std::string property, std::function<double()> get,
                              std::function<void(double)> set, double end, Seconds duration,
                              TweenValueVars vars) {
    Tween tw;
    // weak_target stays false, so the tween does not notice when its owner is gone; the pointer
    // serves only for comparison.
    tw.owner = owner;
    Prop p;
    p.name = std::move(property);
    p.get = std::move(get);
    p.set = std::move(set);
    p.end = end;
    tw.props.push_back(std::move(p));
    take_vars(tw, duration, vars, _scheduler);
    return add(std::move(tw));
}

void Tweener::kill_tweens_of(const void* target) {
    for (auto& t : _impl->tweens)
        if (t.owner == target) t.alive = false;
    _impl->compact();
}

bool Tweener::is_tweening(const void* target) const {
    for (auto& t : _impl->tweens)
        if (t.alive && t.owner == target) return true;
    return false;
}

size_t Tweener::active_count() const {
    size_t n = 0;
    for (auto& t : _impl->tweens) n += t.alive ? 1 : 0;
    return n;
}

// Kept by the scheduler and not in tweens, so kill_tweens_of() and active_count() do not reach it.
Connection Tweener::delayed_call(Seconds delay, std::function<void()> fn) {
    return _scheduler.call_later(delay, std::move(fn));
}

}  // namespace llyfr
