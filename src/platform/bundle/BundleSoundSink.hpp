#pragma once
// Starts the sounds of one bundle's timelines (frame sounds) and stops them all when the
// bundle is unloaded. The player is wired when the bundle completes loading, on the main
// thread; a sink with no player, or an unloaded one, starts nothing.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/display/Timeline.hpp"

namespace llyfr {

class BundleSoundSink : public FrameSoundSink {
public:
    // Starts the named sound symbol; returns a handle for stop (0: nothing started).
    using Play = std::function<uint64_t(const std::string& symbol)>;
    using Stop = std::function<void(uint64_t handle)>;

    void set_player(Play play, Stop stop) {
        _play = std::move(play);
        _stop = std::move(stop);
    }
    void play_frame_sound(Clip& clip, const std::string& symbol) override;
    // Stops every sound this bundle started and starts no more.
    void unload();
    bool unloaded() const { return _unloaded; }
    size_t started_count() const { return _started_total; }

private:
    Play _play;
    Stop _stop;
    std::vector<uint64_t> _handles;
    size_t _started_total = 0;
    bool _unloaded = false;
};

}  // namespace llyfr
