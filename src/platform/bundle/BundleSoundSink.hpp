#pragma once
// Starts the sounds of one bundle's timelines (frame sounds): the bundle's own sound of that
// name first, then the application's sound space. Wired when the bundle completes loading, on
// the main thread; until then it starts nothing.
//
// Unloading the bundle stops every sound the sink started. The definitions that the symbol
// space keeps outlive the bundle and share its timelines, so the sink goes on serving the
// clips made from them later: it keeps the decoded sounds those definitions start and lets the
// bundle's other sounds go. (The bundle's own clips start nothing more once it is unloaded;
// BundleInstances silences them.)

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/Sound.hpp"
#include "platform/display/Timeline.hpp"
#include "platform/log/Log.hpp"

namespace llyfr {

class BundleSoundSink : public FrameSoundSink {
public:
    // Starts a decoded sound; returns a handle for Stop (0: nothing started).
    using Play = std::function<uint64_t(const SoundPtr& sound)>;
    using Stop = std::function<void(uint64_t handle)>;
    // A sound symbol the bundle does not hold itself; null when there is none.
    using Find = std::function<SoundPtr(const std::string& symbol)>;

    // `name` names the bundle in log lines; `own`: its decoded sounds by symbol name.
    void set_player(std::string name, std::map<std::string, SoundPtr> own, Find find, Play play, Stop stop);
    // The sound symbols that the definitions kept in the symbol space may start.
    void keep_for_definitions(std::set<std::string> symbols) { _kept = std::move(symbols); }
    const std::set<std::string>& kept_for_definitions() const { return _kept; }

    void play_frame_sound(Clip& clip, const std::string& symbol) override;
    // Stops every sound started so far. With no definition kept, it starts nothing more.
    void unload();
    bool unloaded() const { return _unloaded; }
    size_t started_count() const { return _started_total; }
    // The bundle's own decoded sounds still held.
    size_t own_sound_count() const { return _own.size(); }

private:
    std::string _name;
    std::map<std::string, SoundPtr> _own;
    std::set<std::string> _kept;
    Find _find;
    Play _play;
    Stop _stop;
    LogOnce _missing;
    std::vector<uint64_t> _handles;
    size_t _started_total = 0;
    bool _unloaded = false;
};

}  // namespace llyfr
