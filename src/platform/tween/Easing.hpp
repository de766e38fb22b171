#pragma once
// Easing curves: pure functions from progress t in 0..1 to eased progress (0 -> 0, 1 -> 1).

namespace llyfr {

enum class Ease {
    Linear,
    QuadIn,
    QuadOut,
    QuadInOut,  // QuadOut is the default of every tween
    CubicIn,
    CubicOut,
    CubicInOut,
    SineIn,
    SineOut,
    SineInOut,
    BackIn,
    BackOut,
    BackInOut,
    BounceIn,
    BounceOut,
    BounceInOut,
    ElasticOut,
};

double ease(Ease e, double t);

}  // namespace llyfr
