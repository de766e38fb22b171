/*
 * Answers a reported contact with a trace entry and one bounce sound, keeping no record of
 * contacts, so cleanUp has only the sound player to deal with.
 */
#include "book/custom/BallContactListener.hpp"

#include <cmath>

#include "book/sound/SoundControl.hpp"
#include "platform/Platform.hpp"

namespace llyfr::book {

namespace {

// Pixels with two decimals; never "-0".
double two_decimals(double v) { return std::round(v * 100) / 100 + 0.0; }

}  // namespace

BallContactListener::BallContactListener(Platform& platform, int world_scale)
    : _platform(platform),
      _world_scale(world_scale),
      _sound_control(std::make_unique<SoundControl>(platform)) {}

// Defined here because the header only forward-declares SoundControl, and unique_ptr needs the
// complete type to delete it.
BallContactListener::~BallContactListener() = default;

void BallContactListener::begin_contact(const BeginContact& contact) {
    // World metres become pixels: x = 1.2346 at scale 30 is 37.038, traced as 37.04.
    _platform.trace().emit("ball_contact", {{"x", two_decimals(contact.point.x * _world_scale)},
                                            {"y", two_decimals(contact.point.y * _world_scale)}});
    const char* id = _platform.random().next() < 0.5 ? BOUNCE_1 : BOUNCE_2;
    _sound_control->play_sound_by_name(id, 0, VOLUME);
}

void BallContactListener::cleanUp() { _sound_control->cleanup(); }

}  // namespace llyfr::book
