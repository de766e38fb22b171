#include "platform/bundle/BundleSoundSink.hpp"

namespace llyfr {

void BundleSoundSink::set_player(std::string name, std::map<std::string, SoundPtr> own, Find find, Play play,
                                 Stop stop) {
    _name = std::move(name);
    _own = std::move(own);
    _find = std::move(find);
    _play = std::move(play);
    _stop = std::move(stop);
}

void BundleSoundSink::play_frame_sound(Clip&, const std::string& symbol) {
    if (!_play) return;
    auto it = _own.find(symbol);
    SoundPtr sound = it != _own.end() ? it->second : _find ? _find(symbol) : nullptr;
    if (!sound) {
        _missing(symbol, "bundle " + _name + ": frame sound \"" + symbol + "\" is not defined");
        return;
    }
    uint64_t h = _play(sound);
    ++_started_total;
    // After the unload nothing stops these but the platform's stop-all, as for the library's.
    if (h == 0 || _unloaded) return;
    // Keep the list short: a looping clip starts its sound again and again.
    if (_handles.size() >= 4096) _handles.erase(_handles.begin(), _handles.begin() + 2048);
    _handles.push_back(h);
}

void BundleSoundSink::unload() {
    if (_unloaded) return;
    _unloaded = true;
    if (_stop)
        for (uint64_t h : _handles) _stop(h);
    _handles.clear();
    if (_kept.empty()) {
        _own.clear();
        _find = nullptr;
        _play = nullptr;
        _stop = nullptr;
        return;
    }
    std::erase_if(_own, [this](const auto& entry) { return !_kept.count(entry.first); });
}

}  // namespace llyfr
