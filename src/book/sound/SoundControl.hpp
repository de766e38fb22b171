#pragma once
// One user's player of music, sound effects and talking clips (the spoken prompts of the
// games). Music is a file of the book, by its path; effects and talking clips are sound symbols
// of the artwork library, by an id and the current language (id + "_" + language first, then
// the id alone). Every user makes its own; the platform's stop-all silences them all alike.
//
// Three channels, each holding the last sound of its kind that this control started: music,
// effects (an effect does not stop the one before, which plays on untracked) and talking.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/AudioEngine.hpp"
#include "platform/audio/SoundLoader.hpp"
#include "platform/core/Connection.hpp"
#include "platform/core/Event.hpp"

namespace llyfr {
class Platform;
}

namespace llyfr::book {

class SoundControl : public EventDispatcher {
public:
    // Raised (no payload) when music started by `import_music` has played to its end.
    static constexpr const char* MUSIC_COMPLETE = "music_complete";
    // Raised (no payload) when a talking clip has played to its end.
    static constexpr const char* TALKING_COMPLETE = "talking_complete";
    static constexpr const char* STILL_PLAYING = "still_playing";
    static constexpr const char* NOT_PLAYING = "not_playing";

    // The last music import.
    struct ImportObject {
        std::string name;  // the path
        int music_loop = 0;
        double music_volume = 1;
        // The load on its way; 0 once it has finished, failed or been abandoned.
        uint64_t loading = 0;
    };

    explicit SoundControl(Platform& platform);
    ~SoundControl() override;

    // Loads the file at `path` (relative to the book folder) and plays it on the music channel
    // once loaded, `loops` extra passes (AudioEngine::LOOP_FOREVER: without end) at `volume`
    // (0 to 1). Unless `refresh` is set, asking again for the path of the last import does
    // nothing: music that plays goes on, a load on its way goes on.
    void import_music(const std::string& path, int loops = 0, double volume = 1, bool refresh = false);
    // Plays an effect; the effects before it play on.
    void play_sound_by_name(const std::string& id, int loops = 0, double volume = 1);
    // Plays a talking clip, unless the clip asked for last is this id and has not played to its
    // end. A clip cut short (by a newer clip, `cleanup` or the platform's stop-all) never counts
    // as ended, so the same id stays ignored until another id has been asked for.
    void play_talking_by_name(const std::string& id, int loops = 0, double volume = 1);
    // Stops the three channels and abandons a music load on its way.
    void cleanup();

    // What this control's music is to the mix (AudioEngine ducking): page music is a bed that
    // voices duck; a spoken title is a voice. Plain by default. Talking clips are always voices.
    void set_music_role(SoundRole role) { _music_role = role; }

    // STILL_PLAYING from the start of a talking clip until it plays to its end.
    const std::string& talking_status() const { return _talking_status; }
    // The id of the last talking clip asked for.
    const std::string& current_talking() const { return _current_talking; }
    // None before the first import.
    const std::optional<ImportObject>& import_object() const { return _import_object; }

    const SoundChannel& music_channel() const { return _music_channel; }
    const SoundChannel& effects_channel() const { return _effects_channel; }
    const SoundChannel& talking_channel() const { return _talking_channel; }

private:
    SoundPtr find_sound(const std::string& id) const;
    void music_loaded(SoundLoad result);

    Platform& _platform;
    SoundChannel _music_channel;
    SoundChannel _effects_channel;
    SoundChannel _talking_channel;
    std::string _talking_status = NOT_PLAYING;
    std::string _current_talking;
    std::optional<ImportObject> _import_object;
    SoundRole _music_role = SoundRole::Plain;
    uint64_t _next_load = 1;
    // The music load on its way and the end notices of the sounds that call back; a sound may
    // outlive the control, its notice does not.
    ScopedConnection _music_load;
    ScopedConnection _music_end;
    ScopedConnection _talking_end;
};

}  // namespace llyfr::book
