#pragma once
// Plays sounds on channels: a loop count, a volume, a start position, the position while it
// plays, an end notice, stop one, stop all. Two backends: OpenAL output, and the null engine
// that keeps time on the scheduler's clock (tests, headless runs, machines without a sound
// device). Every start is traced as "sound_play", every stop and every end as "sound_stop"
// (with "ended" true when the sound played to its end). Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/Sound.hpp"
#include "platform/core/Connection.hpp"

namespace llyfr {

class Scheduler;
class Trace;
class AudioEngine;

using ChannelId = uint64_t;

// What a sound is to the mix when ducking is on (AudioEngine::set_ducking): while a voice is
// heard, beds are turned down under it; everything else plays as it is.
enum class SoundRole { Plain, Voice, Bed };

struct PlayOptions {
    // Passes after the first: 0 plays the sound once, 2 three times; LOOP_FOREVER repeats it
    // until it is stopped.
    int loops = 0;
    // 0 (silent) to 1 (full).
    double volume = 1;
    // Milliseconds into the sound where every pass begins.
    double start_ms = 0;
    // What the user calls the channel ("music", "effects", ...), for the trace.
    std::string channel;
    // Milliseconds into the sound where every pass ends; 0 (or past the sound's end): the end.
    double end_ms = 0;
    SoundRole role = SoundRole::Plain;
};

// Beds under voices: while a voice channel plays at a volume above 0, every bed channel plays
// at `level` of its volume. The gain falls to it along a linear ramp of `down` seconds and,
// `hold` seconds after the last voice ends, rises back along one of `up` seconds. A ramp cut
// short stays where it stands (for the hold) or turns from there, at the same rate.
struct Ducking {
    double level = 0.35;
    double down = 0.25;
    double hold = 0.4;
    double up = 0.25;
};

// What a channel handle and the engine share. The engine forgets a channel when it ends; the
// handle keeps the state so that late questions still have answers.
struct ChannelState {
    AudioEngine* engine = nullptr;  // null once the channel is over
    ChannelId id = 0;
    double volume = 1;
    double final_ms = 0;  // the position where it ended or was stopped
    Connection end_notice;
};

// A handle for one playing sound. A default handle is an idle placeholder: stopping it, or
// asking it anything, is harmless.
class SoundChannel {
public:
    SoundChannel() = default;
    bool playing() const { return _state && _state->engine; }
    // Milliseconds from the start of the sound within the pass that plays; once over, where it
    // ended or was stopped.
    double position() const;
    double volume() const { return _state ? _state->volume : 0.0; }
    void set_volume(double volume);
    void stop();
    ChannelId id() const { return _state ? _state->id : 0; }
    // The handle of the end notice given to `play`: disconnecting it drops the notice and
    // leaves the sound playing (a user that goes away before its sound ends).
    Connection end_notice() const { return _state ? _state->end_notice : Connection(); }

private:
    friend class AudioEngine;
    explicit SoundChannel(std::shared_ptr<ChannelState> s) : _state(std::move(s)) {}
    std::shared_ptr<ChannelState> _state;
};

class AudioEngine {
public:
    static constexpr int LOOP_FOREVER = 2147483647;

    virtual ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // "openal" or "null".
    virtual const char* backend() const = 0;

    // Starts `sound` on a new channel. `on_end` runs on the main thread, in a tick's completion
    // phase, once the sound has played all its passes; never for a channel that was stopped.
    SoundChannel play(const SoundPtr& sound, const PlayOptions& options, std::function<void()> on_end = {});
    void stop(ChannelId id);
    // Ends every channel at once. No end notice arrives afterwards for any of them, also not
    // for one that had just ended and whose notice was still on its way.
    void stop_all();
    bool playing(ChannelId id) const { return _voices.count(id) != 0; }
    double position_ms(ChannelId id) const;
    void set_volume(ChannelId id, double volume);
    size_t playing_count() const { return _voices.size(); }

    // Ducking on (with its figures) or off (nothing: every bed at its own volume at once).
    void set_ducking(std::optional<Ducking> ducking);
    const std::optional<Ducking>& ducking() const { return _ducking; }
    // The share of their volume that beds get at `seconds` on the scheduler's clock: 1 without
    // ducking. Exact for any time since the last change of what voices play, and for the
    // future as far as nothing changes.
    double duck_gain(double seconds) const;
    // What channel `id` sounds at now: its volume, times the duck gain for a bed; 0 when it
    // is not playing.
    double effective_volume(ChannelId id) const;

    // The mixing-with-other-apps mode of mobile systems; there is no such mode here. Logged once.
    void set_ambient_mode();

protected:
    AudioEngine(Scheduler& scheduler, Trace* trace);

    struct Voice {
        SoundPtr sound;
        PlayOptions options;
        std::shared_ptr<ChannelState> state;
    };
    const std::map<ChannelId, Voice>& voices() const { return _voices; }

    // Backend work, all on the main thread. `start_voice` may refuse (false, with a log line):
    // the channel then ends at once, without a notice.
    virtual bool start_voice(ChannelId id, const Voice& voice) = 0;
    virtual void stop_voice(ChannelId id) = 0;
    virtual double voice_position_ms(ChannelId id) const = 0;
    virtual void voice_volume(ChannelId id, double volume) = 0;
    // The backend found that a voice has played to its end.
    void voice_ended(ChannelId id);
    // Backends call this first in their destructor: stops every voice while the backend can.
    void stop_everything_quietly();
    // The gain of `voice` at `seconds`: the duck gain for a bed, else 1.
    double role_gain(const Voice& voice, double seconds) const {
        return voice.options.role == SoundRole::Bed ? duck_gain(seconds) : 1.0;
    }

    Scheduler& _scheduler;

private:
    class EndNotices;
    // Is a voice heard now? If that changed, the gain turns at this moment.
    void update_ducking();
    // Hands the beds their ducked volume while the gain moves.
    void apply_duck_gain();

    std::map<ChannelId, Voice> _voices;
    ChannelId _next = 1;
    Trace* _trace;
    bool _ambient_logged = false;
    std::optional<Ducking> _ducking;
    // The gain's course since its last turn: `_duck_from` at `_duck_since`, heading down while
    // a voice is heard, else staying until `_duck_since` + hold and then heading up.
    bool _voice_heard = false;
    double _duck_since = 0;
    double _duck_from = 1;
    ScopedConnection _duck_tick;
    // The end notices of channels still playing, and of those whose notice is on its way to
    // the completion phase; by channel.
    std::shared_ptr<EndNotices> _end_notices;
};

}  // namespace llyfr
