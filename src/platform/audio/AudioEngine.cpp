/*
 * Keeps the list of sounding voices and works out each one's volume, while start_voice,
 * stop_voice, voice_volume and voice_position_ms do the playing. A SoundChannel shares a state
 * object with its voice; once the voice is gone the state's `engine` is null and the handle
 * answers from saved values. End callbacks live in a separate table and run later, through the
 * scheduler. Bed volumes are scaled by a gain that sinks while a Voice sound is heard.
 */
#include "platform/audio/AudioEngine.hpp"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.hpp"
#include "platform/time/Scheduler.hpp"
#include "platform/trace/Trace.hpp"

namespace llyfr {

namespace {

// Anything not finite counts as silence, so infinity gives 0 and not full volume.
double clamp_volume(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

}  // namespace

// Callbacks by channel id, kept apart from the voices because a notice outlasts its voice: the
// voice is erased when the sound ends, the notice when its posted call runs or a stop removes it.
class AudioEngine::EndNotices : public Registry {
public:
    struct Notice {
        std::function<void()> fn;
        ScopedConnection post;  // set once the channel has ended
    };
    void unregister(uint64_t id) override { notices.erase(id); }
    bool is_registered(uint64_t id) const override { return notices.count(id) != 0; }
    std::map<ChannelId, Notice> notices;
};

double SoundChannel::position() const {
    if (!_state) return 0;
    return _state->engine ? _state->engine->position_ms(_state->id) : _state->final_ms;
}

// After the end the volume is just remembered, clamped in the same way.
void SoundChannel::set_volume(double volume) {
    if (!_state) return;
    if (_state->engine)
        _state->engine->set_volume(_state->id, volume);
    else
        _state->volume = clamp_volume(volume);
}

void SoundChannel::stop() {
    if (_state && _state->engine) _state->engine->stop(_state->id);
}

AudioEngine::AudioEngine(Scheduler& scheduler, Trace* trace)
    : _scheduler(scheduler), _trace(trace), _end_notices(std::make_shared<EndNotices>()) {}

// Handles may outlive the engine; without this they would call into a destroyed object.
AudioEngine::~AudioEngine() {
    for (auto& [id, v] : _voices) v.state->engine = nullptr;
}

SoundChannel AudioEngine::play(const SoundPtr& sound, const PlayOptions& options,
                               std::function<void()> on_end) {
    auto state = std::make_shared<ChannelState>();
    // Nothing starts for a null sound, and `on_end` is dropped without being called.
    if (!sound) return SoundChannel(state);
    ChannelId id = _next++;
    Voice v;
    v.sound = sound;
    v.options = options;
    v.options.loops = std::max(0, options.loops);
    v.options.volume = clamp_volume(options.volume);
    double len = sound->length_ms();
    v.options.start_ms = std::isfinite(options.start_ms) ? std::clamp(options.start_ms, 0.0, len) : 0.0;
    // An end at or past the sound's own is no end of its own; one before the start leaves nothing.
    const double end = std::isfinite(options.end_ms) ? options.end_ms : 0.0;
    // For a 1000 ms sound started at 400: an end of 700 stays, 200 becomes 400, and 1000 or more
    // becomes 0, which means play to the sound's own end.
    v.options.end_ms = end > 0 && end < len ? std::max(end, v.options.start_ms) : 0.0;
    state->engine = this;
    state->id = id;
    state->volume = v.options.volume;
    state->final_ms = v.options.start_ms;
    v.state = state;

    auto [it, inserted] = _voices.emplace(id, std::move(v));
    // On failure the voice is taken out again before `on_end` is stored or the trace written, so a
    // failed start leaves neither callback nor event.
    if (!start_voice(id, it->second)) {
        it->second.state->engine = nullptr;
        _voices.erase(it);
        return SoundChannel(state);
    }
    if (on_end) {
        _end_notices->notices[id].fn = std::move(on_end);
        state->end_notice = Connection(_end_notices, id);
    }
    if (_trace) {
        std::vector<TraceField> fields{
            {"file", sound->name()}, {"channel", options.channel}, {"volume", state->volume}};
        const auto& o = it->second.options;
        // A part of a sound says which: milliseconds, as asked for once clamped to the sound.
        if (o.start_ms > 0 || o.end_ms > 0) fields.emplace_back("start", o.start_ms);
        if (o.end_ms > 0) fields.emplace_back("end", o.end_ms);
        _trace->emit("sound_play", fields);
    }
    if (it->second.options.role != SoundRole::Plain) {
        // A bed that starts while ducked gets its lowered volume now rather than at the next
        // Tweens phase: volume 0.5 at gain 0.4 starts at 0.2.
        if (it->second.options.role == SoundRole::Bed && duck_gain(_scheduler.now()) != 1.0)
            voice_volume(id, state->volume * duck_gain(_scheduler.now()));
        update_ducking();
    }
    return SoundChannel(state);
}

void AudioEngine::stop(ChannelId id) {
    // Comes before the lookup because a sound that has already ended has no voice but may still
    // have a callback waiting; stopping it cancels that too.
    _end_notices->unregister(id);
    auto it = _voices.find(id);
    if (it == _voices.end()) return;
    auto& v = it->second;
    // The position is read while the voice still plays, for handles that ask later.
    v.state->final_ms = voice_position_ms(id);
    stop_voice(id);
    v.state->engine = nullptr;
    if (_trace)
        _trace->emit("sound_stop", {{"file", v.sound->name()},
                                    {"channel", v.options.channel},
                                    {"volume", v.state->volume},
                                    {"ended", false}});
    // Noted before the erase, which leaves `v` dangling. Ducking is updated after it, so that the
    // stopped voice no longer counts as heard.
    const bool counted = v.options.role == SoundRole::Voice;
    _voices.erase(it);
    if (counted) update_ducking();
}

void AudioEngine::stop_all() {
    _end_notices->notices.clear();
    while (!_voices.empty()) stop(_voices.begin()->first);
}

double AudioEngine::position_ms(ChannelId id) const {
    auto it = _voices.find(id);
    if (it == _voices.end()) return 0;
    return voice_position_ms(id);
}

void AudioEngine::set_volume(ChannelId id, double volume) {
    auto it = _voices.find(id);
    if (it == _voices.end()) return;
    // The stored volume is the caller's, without the gain, which is multiplied in just for the
    // output. Otherwise ducking would pile up with each change.
    it->second.state->volume = it->second.options.volume = clamp_volume(volume);
    voice_volume(id, it->second.state->volume * role_gain(it->second, _scheduler.now()));
    if (it->second.options.role == SoundRole::Voice) update_ducking();
}

// [SECTION] ducking

void AudioEngine::set_ducking(std::optional<Ducking> ducking) {
    // Starts afresh from full gain with no voice heard; the update at the end then notices voices
    // already playing. Switching off restores the beds once, as the hook that set them is gone.
    _ducking = ducking;
    _voice_heard = false;
    _duck_since = _scheduler.now();
    _duck_from = 1;
    _duck_tick.disconnect();
    if (_ducking)
        _duck_tick = _scheduler.add_phase_hook(TickPhase::Tweens, [this] { apply_duck_gain(); });
    else
        for (auto& [id, v] : _voices)
            if (v.options.role == SoundRole::Bed) voice_volume(id, v.state->volume);
    update_ducking();
}

// Computes the gain from the time alone, with no state stepped per tick. With level 0.4 and `down`
// 0.5 the rate is 1.2 a second, so 0.25 s into a fall from 1 the gain is 0.7.
double AudioEngine::duck_gain(double seconds) const {
    if (!_ducking) return 1.0;
    const Ducking& d = *_ducking;
    const double level = std::clamp(d.level, 0.0, 1.0);
    auto toward = [](double from, double to, double per_second, double seconds) {
        const double step = per_second * std::max(0.0, seconds);
        // `to` must stay the first argument of max and min: an infinite rate times zero elapsed
        // time is NaN, and in that case they return their first argument.
        return from > to ? std::max(to, from - step) : std::min(to, from + step);
    };
    // A ramp time of zero or less gives an infinite rate, so the gain jumps straight to its
    // target.
    const double down_rate = d.down > 0 ? (1 - level) / d.down : INFINITY;
    const double up_rate = d.up > 0 ? (1 - level) / d.up : INFINITY;
    if (_voice_heard) return toward(_duck_from, level, down_rate, seconds - _duck_since);
    // The last voice has ended: the gain stays where it stood for the hold, then comes up.
    const double up_at = _duck_since + std::max(0.0, d.hold);
    if (seconds <= up_at) return _duck_from;
    return toward(_duck_from, 1.0, up_rate, seconds - up_at);
}

double AudioEngine::effective_volume(ChannelId id) const {
    auto it = _voices.find(id);
    if (it == _voices.end()) return 0;
    return it->second.state->volume * role_gain(it->second, _scheduler.now());
}

void AudioEngine::update_ducking() {
    if (!_ducking) return;
    bool heard = false;
    for (auto& [id, v] : _voices)
        if (v.options.role == SoundRole::Voice && v.state->volume > 0) {
            heard = true;
            break;
        }
    // A second voice joining the first changes nothing, so it does not restart the ramp.
    if (heard == _voice_heard) return;
    const double now = _scheduler.now();
    // Must be taken before the two fields below change, since duck_gain reads them. A voice that
    // starts while the gain is back up to 0.7 makes it fall from 0.7, without a jump.
    _duck_from = duck_gain(now);
    _duck_since = now;
    _voice_heard = heard;
}

void AudioEngine::apply_duck_gain() {
    const double now = _scheduler.now();
    for (auto& [id, v] : _voices)
        if (v.options.role == SoundRole::Bed) voice_volume(id, v.state->volume * duck_gain(now));
}

void AudioEngine::set_ambient_mode() {
    if (_ambient_logged) return;
    _ambient_logged = true;
    // Nothing for an author to act on, and not a word about which output plays.
    log_verbose("Audio: there is no ambient playback mode on this system; the request changes nothing");
}

void AudioEngine::voice_ended(ChannelId id) {
    auto it = _voices.find(id);
    if (it == _voices.end()) return;
    // Moved out first, so the ducking update no longer finds it while its state and sound are
    // still there for the trace.
    Voice v = std::move(it->second);
    _voices.erase(it);
    if (v.options.role == SoundRole::Voice) update_ducking();
    v.state->final_ms = v.options.end_ms > 0 ? v.options.end_ms : v.sound->length_ms();
    v.state->engine = nullptr;
    if (_trace)
        _trace->emit("sound_stop", {{"file", v.sound->name()},
                                    {"channel", v.options.channel},
                                    {"volume", v.state->volume},
                                    {"ended", true}});
    auto notice = _end_notices->notices.find(id);
    if (notice == _end_notices->notices.end()) return;
    // Dropped with its notice: by a stop since the end, a stop-all, or this engine going away.
    notice->second.post = _scheduler.post([notices = _end_notices.get(), id] {
        auto found = notices->notices.find(id);
        if (found == notices->notices.end()) return;
        // Taken out and erased before the call, so the callback may itself start or stop sounds
        // and change the table.
        auto fn = std::move(found->second.fn);
        notices->notices.erase(found);
        fn();
    });
}

// Unlike stop_all, writes no trace events. Callbacks still waiting are dropped here too.
void AudioEngine::stop_everything_quietly() {
    _end_notices->notices.clear();
    for (auto& [id, v] : _voices) {
        stop_voice(id);
        v.state->engine = nullptr;
    }
    _voices.clear();
}

}  // namespace llyfr
