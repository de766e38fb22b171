#pragma once
// Property tweens on the scheduler's clock: x, y, scale, alpha, rotation of display objects,
// or any number reached through a getter and a setter. Durations and delays in seconds.
//
// A tween starts after its delay; at that moment it takes over the properties it animates
// from every running tween of the same target (overwrite): those stop where they are, and a
// tween left with nothing to animate ends without running its completion. Completions of
// tweens that end on the same tick run in the order the tweens were made.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Connection.hpp"
#include "platform/core/Geometry.hpp"
#include "platform/display/DisplayObject.hpp"
#include "platform/tween/Easing.hpp"

namespace llyfr {

class Scheduler;
namespace detail {
struct Tween;
}

struct TweenVars {
    std::optional<double> x, y, scale_x, scale_y, alpha, rotation;
    Seconds delay = 0;
    Ease ease = Ease::QuadOut;
    // Rotation travels the shorter way round (at most 180 degrees).
    bool short_rotation = false;
    // Take the listed values as the start and tween to the present ones. The start values
    // show at once.
    bool from = false;
    bool overwrite = true;
    std::function<void()> on_start;
    std::function<void()> on_update;
    std::function<void()> on_complete;
};

struct TweenValueVars {
    Seconds delay = 0;
    Ease ease = Ease::QuadOut;
    bool from = false;
    bool overwrite = true;
    std::function<void()> on_start, on_update, on_complete;
};

// A handle to one tween; it does not keep the tween alive.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(Connection c) : _c(std::move(c)) {}
    // Stops the tween where it is; no completion.
    void kill() { _c.disconnect(); }
    bool active() const { return _c.connected(); }

private:
    Connection _c;
};

class Tweener {
public:
    explicit Tweener(Scheduler& scheduler);
    ~Tweener();
    Tweener(const Tweener&) = delete;
    Tweener& operator=(const Tweener&) = delete;

    // Tweens a display object's properties. The tween holds the target weakly: when the target
    // goes away, the tween ends quietly.
    TweenHandle to(const std::shared_ptr<DisplayObject>& target, Seconds duration, TweenVars vars);
    TweenHandle from(const std::shared_ptr<DisplayObject>& target, Seconds duration, TweenVars vars) {
        vars.from = true;
        return to(target, duration, std::move(vars));
    }
    // Tweens any number. `owner` identifies the target for overwrite and kill_tweens_of; the
    // getter and setter must stay valid while the tween runs (kill it in cleanUp).
    TweenHandle to_value(const void* owner, std::string property, std::function<double()> get,
                         std::function<void(double)> set, double end, Seconds duration,
                         TweenValueVars vars = {});

    // Stops every tween of the target where it is (no completions).
    void kill_tweens_of(const void* target);
    bool is_tweening(const void* target) const;
    size_t active_count() const;

    // A cancellable call after `delay` seconds, on the same clock as the tweens.
    Connection delayed_call(Seconds delay, std::function<void()> fn);

private:
    struct Impl;
    TweenHandle add(detail::Tween&& tw);
    Scheduler& _scheduler;
    std::shared_ptr<Impl> _impl;
    Connection _hook;
};

}  // namespace llyfr
