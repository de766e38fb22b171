#include "book/custom/DorrikTitle.hpp"

#include <algorithm>
#include <cctype>

#include "book/custom/LanguageFrames.hpp"
#include "book/navigation/NewPageObject.hpp"
#include "book/settings/GlobalVars.hpp"
#include "book/settings/ReadAlong.hpp"
#include "book/sound/SoundControl.hpp"
#include "platform/input/PointerEvent.hpp"
#include "platform/log/Log.hpp"

namespace llyfr::book {

namespace {

Clip* scene_clip(const std::shared_ptr<Clip>& root, const char* path, const char* page) {
    Clip* clip = root ? root->find_as<Clip>(path) : nullptr;
    if (!clip) log_line(std::string(page) + ": [init] the bundle has no clip " + path);
    return clip;
}

}  // namespace

DorrikTitle::DorrikTitle(Platform& platform, PageMode mode)
    : BasicPage(platform, mode), sound_control(std::make_unique<SoundControl>(platform)) {
    // The spoken title plays as music but is a voice: the title's loop ducks under it.
    sound_control->set_music_role(SoundRole::Voice);
}

DorrikTitle::~DorrikTitle() = default;

void DorrikTitle::init(const PageContext& context) {
    BasicPage::init(context);
    _read_to_me = context.read_along && context.read_along->options().read_to_me;
    lang_path = context.language;
    std::transform(lang_path.begin(), lang_path.end(), lang_path.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (_mode == PageMode::App) {
        _title_end = sound_control->add_event_listener(SoundControl::MUSIC_COMPLETE, [this](Event&) {
            _title_ended = true;
            if (_waiting) change_page(FIRST_PAGE, NewPageObject::SLIDE_RIGHT, true, 1);
        });
        sound_control->import_music("audio/" + lang_path + "/title.mp3", 0, 1, false);
    } else {
        // No title is spoken, so listen has nothing to wait for.
        _title_ended = true;
    }

    struct Wiring {
        const char* path;
        void (DorrikTitle::*on_tap)();
    } wiring[] = {
        {"scene.btn_listen", &DorrikTitle::listen},
        {"scene.btn_read", &DorrikTitle::read},
        {"scene.bone_sticker", nullptr},
    };
    for (auto& w : wiring) {
        Clip* clip = scene_clip(_asset_swf, w.path, "DorrikTitle");
        if (!clip) continue;
        if (!w.on_tap && _mode == PageMode::Tester) continue;  // no hint in the tester
        auto handler = w.on_tap;
        Connection c = clip->add_event_listener(pointer::TAP, [this, handler](Event& e) {
            e.stop_propagation();
            if (handler)
                (this->*handler)();
            else
                sound_control->play_talking_by_name(HINT);
        });
        if (handler)
            _button_taps += c;
        else
            _sticker_tap = c;
    }
    const std::string language = _global_vars ? _global_vars->language() : GlobalVars::LANG_CY;
    if (_asset_swf) {
        show_language(*_asset_swf, language);
        // Frame 1 Welsh, frame 2 English, as everywhere in the title's artwork.
        if (_mode == PageMode::Tester) show_language_frames(*_asset_swf, BOOK_TITLE, language);
    }
}

void DorrikTitle::show_language(Clip& root, const std::string& language) {
    show_language_frames(root, LANGUAGE_OBJECTS, language);
}

void DorrikTitle::listen() {
    // Only the sticker still answers: a second tap on either way in does nothing.
    _button_taps.disconnect_all();
    if (_global_vars) _global_vars->set_text_voiceover(true);
    // A book that reads to the child: listening means being read to, page after page.
    if (_global_vars && _read_to_me) _global_vars->set_auto_read(true);
    if (_title_ended)
        change_page(FIRST_PAGE, NewPageObject::SLIDE_RIGHT, true, 1);
    else
        _waiting = true;
}

void DorrikTitle::read() {
    if (_global_vars) {
        _global_vars->set_text_voiceover(false);
        _global_vars->set_text_hightlight(false);
        if (_read_to_me) _global_vars->set_auto_read(false);
    }
    change_page(FIRST_PAGE, NewPageObject::SLIDE_RIGHT, true, 1);
}

void DorrikTitle::cleanUp() {
    BasicPage::cleanUp();
    _title_end.disconnect();
    _button_taps.disconnect_all();
    _sticker_tap.disconnect();
    _waiting = false;
    // A title still loading would otherwise start over the next page.
    sound_control->cleanup();
}

}  // namespace llyfr::book
