/*
 * Maps a tween's progress to its eased progress with a closed formula for the chosen curve. ease()
 * clamps its input first, so progress slightly outside 0..1 is accepted. The Back curves and
 * ElasticOut leave 0..1 on the way, so the result must not be taken for a bounded fraction.
 */
#include "platform/tween/Easing.hpp"

#include <algorithm>
#include <cmath>

namespace llyfr {

namespace {
constexpr double BACK = 1.70158;

// Four arcs of one parabola; 7.5625 is 2.75 squared, which makes neighbouring arcs meet at 1. The
// second is centred on 1.5 / 2.75, where it is 0.75, and has risen by 0.25 at both its ends.
double bounce_out(double t) {
    if (t < 1 / 2.75) return 7.5625 * t * t;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}
}  // namespace

double ease(Ease e, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::QuadIn:
            return t * t;
        case Ease::QuadOut:
            return t * (2 - t);
        case Ease::QuadInOut:
            return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::CubicIn:
            return t * t * t;
        case Ease::CubicOut: {
            double u = t - 1;
            return u * u * u + 1;
        }
        case Ease::CubicInOut:
            return t < 0.5 ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1;
        case Ease::SineIn:
            return 1 - std::cos(t * M_PI / 2);
        case Ease::SineOut:
            return std::sin(t * M_PI / 2);
        case Ease::SineInOut:
            return -0.5 * (std::cos(M_PI * t) - 1);
        case Ease::BackIn:
            // Dips below 0 first: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088.
            return t * t * ((BACK + 1) * t - BACK);
        case Ease::BackOut: {
            double u = t - 1;
            return u * u * ((BACK + 1) * u + BACK) + 1;
        }
        case Ease::BackInOut: {
            double s = BACK * 1.525;
            double u = t * 2;
            if (u < 1) return 0.5 * (u * u * ((s + 1) * u - s));
            u -= 2;
            return 0.5 * (u * u * ((s + 1) * u + s) + 2);
        }
        case Ease::BounceOut:
            return bounce_out(t);
        case Ease::BounceIn:
            return 1 - bounce_out(1 - t);
        case Ease::BounceInOut:
            return t < 0.5 ? (1 - bounce_out(1 - 2 * t)) * 0.5 : bounce_out(2 * t - 1) * 0.5 + 0.5;
        case Ease::ElasticOut: {
            // The formula gives about 1.0005 at t = 1, so the ends are returned exactly.
            if (t == 0 || t == 1) return t;
            double p = 0.3;
            return std::pow(2, -10 * t) * std::sin((t - p / 4) * (2 * M_PI) / p) + 1;
        }
    }
    return t;
}

}  // namespace llyfr
