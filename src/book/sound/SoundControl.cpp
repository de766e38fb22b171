/*
 * Plays music by file path, and effects and talking clips by library symbol. A music request is
 * kept in `_import_object` while its file loads in the background; `music_loaded` then reads the
 * loops and volume back from it and starts the channel. Effects and talking clips are looked up
 * and started within the call itself. The end of a music or talking sound comes back as an event,
 * through an end notice that the control holds.
 */
#include "book/sound/SoundControl.hpp"

#include "book/settings/GlobalVars.hpp"
#include "platform/Platform.hpp"
#include "platform/audio/SoundLoader.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/log/Log.hpp"

namespace llyfr::book {

namespace {

void log_error(const std::string& error) { log_line("The following error occured: " + error); }

}  // namespace

SoundControl::SoundControl(Platform& platform) : _platform(platform) {}

SoundControl::~SoundControl() = default;

void SoundControl::import_music(const std::string& path, int loops, double volume, bool refresh) {
    if (!refresh && _import_object && _import_object->name == path) return;

    // A new import replaces the last one: a load still on its way is dropped.
    const uint64_t load = _next_load++;
    // Set before the load starts, since `music_loaded` reads it. The path stays recorded after a
    // failed load or a cleanup, so importing it again then needs `refresh`.
    _import_object = ImportObject{path, loops, volume, load};
    _music_load = SoundLoader::load_async(_platform.scheduler(), _platform.book_files().source(), path,
                                          [this](SoundLoad result) { music_loaded(std::move(result)); });
}

// Only the newest load lands: a newer import or a cleanup disconnects the one before.
void SoundControl::music_loaded(SoundLoad result) {
    _import_object->loading = 0;
    if (!result.ok()) {
        log_error(result.error);
        return;
    }
    // The old music plays until its successor has loaded, and plays on when that load fails.
    _music_channel.stop();
    PlayOptions options{_import_object->music_loop, _import_object->music_volume, 0, "music", 0, _music_role};
    _music_channel =
        _platform.audio().play(result.sound, options, [this] { dispatch_event(Event(MUSIC_COMPLETE)); });
    _music_end = _music_channel.end_notice();
}

SoundPtr SoundControl::find_sound(const std::string& id) const {
    auto found = _platform.sounds().find_first({id + "_" + GlobalVars::static_language, id});
    if (!found.sound) log_error(found.error);
    return found.sound;
}

void SoundControl::play_sound_by_name(const std::string& id, int loops, double volume) {
    auto sound = find_sound(id);
    if (!sound) return;
    _effects_channel = _platform.audio().play(sound, {loops, volume, 0, "effects"});
}

void SoundControl::play_talking_by_name(const std::string& id, int loops, double volume) {
    if (id == _current_talking && _talking_status != NOT_PLAYING) return;
    // Recorded before the lookup; an id with no sound leaves the clip that plays and the status as
    // they were.
    _current_talking = id;
    auto sound = find_sound(id);
    if (!sound) return;
    _talking_channel.stop();
    _talking_channel =
        _platform.audio().play(sound, {loops, volume, 0, "talking", 0, SoundRole::Voice}, [this] {
            _talking_status = NOT_PLAYING;
            dispatch_event(Event(TALKING_COMPLETE));
        });
    _talking_end = _talking_channel.end_notice();
    _talking_status = STILL_PLAYING;
}

void SoundControl::cleanup() {
    _music_channel.stop();
    _effects_channel.stop();
    _talking_channel.stop();
    _music_load.disconnect();
    // `music_loaded` will not run for the dropped load, so the number is reset here.
    if (_import_object) _import_object->loading = 0;
}

}  // namespace llyfr::book
