#include "platform/bundle/BundleSoundSink.hpp"

namespace llyfr {

void BundleSoundSink::play_frame_sound(Clip&, const std::string& symbol) {
    if (_unloaded || !_play) return;
    uint64_t h = _play(symbol);
    ++_started_total;
    if (h == 0) return;
    // Keep the list short: a looping clip starts its sound again and again.
    if (_handles.size() >= 4096) _handles.erase(_handles.begin(), _handles.begin() + 2048);
    _handles.push_back(h);
}

void BundleSoundSink::unload() {
    _unloaded = true;
    if (_stop)
        for (uint64_t h : _handles) _stop(h);
    _handles.clear();
    _play = nullptr;
    _stop = nullptr;
}

}  // namespace llyfr
