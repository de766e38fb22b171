#pragma once
// What the ball page hears from its world: every pair of shapes that begins to touch plays one
// of two bounce sounds, chosen with even chance, on the listener's own sound player. Resting
// contacts play nothing; two new touches in one step play two sounds, which may overlap.

#include <memory>

#include "platform/physics/PhysicsWorld.hpp"

namespace llyfr {
class Platform;
}

namespace llyfr::book {

class SoundControl;

class BallContactListener {
public:
    static constexpr const char* BOUNCE_1 = "3_bounce_1_sfx";
    static constexpr const char* BOUNCE_2 = "3_bounce_2_sfx";
    static constexpr double VOLUME = 0.3;

    // `world_scale`: pixels to the metre, for the trace.
    BallContactListener(Platform& platform, int world_scale);
    ~BallContactListener();

    void begin_contact(const BeginContact& contact);
    // Stops every sound this listener started.
    void cleanUp();

    SoundControl& sound_control() { return *_sound_control; }

private:
    Platform& _platform;
    int _world_scale;
    std::unique_ptr<SoundControl> _sound_control;
};

}  // namespace llyfr::book
