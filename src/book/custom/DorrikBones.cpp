/*
 * Plays the page as a chain of tweens and delayed calls. init builds the rooms and starts one
 * tween for each; growing leads to settling, room_settled counts the arrivals, and the last one
 * starts the wait for all_settled, which picks the closing clip. The callbacks hold `this` and a
 * room's index, so _rooms must keep its order and size once make_rooms is done, and the stored
 * handles are what stops them.
 */
#include "book/custom/DorrikBones.hpp"

#include "book/custom/LanguageFrames.hpp"
#include "book/navigation/NewPageObject.hpp"
#include "book/page/PageAssetSetup.hpp"
#include "book/settings/GlobalVars.hpp"
#include "book/sound/SoundControl.hpp"
#include "platform/Platform.hpp"
#include "platform/log/Log.hpp"

namespace llyfr::book {

DorrikBones::DorrikBones(Platform& platform, PageMode mode) : BasicPage(platform, mode) {
    _state.sound_control = std::make_unique<SoundControl>(platform);
}

DorrikBones::~DorrikBones() {
    // The tweens call back into the page; they must not outlive it, cleaned up or not.
    for (auto& tween : _room_tweens) tween.kill();
}

void DorrikBones::show_language(Clip& root, const std::string& language) {
    show_language_frames(root, LANGUAGE_OBJECTS, language);
}

void DorrikBones::init(const PageContext& context) {
    BasicPage::init(context);
    _state.sound_control->play_talking_by_name(INTRO_CLIP);
    make_rooms();
    if (Clip* scene = _asset_swf ? _asset_swf->find_as<Clip>("scene") : nullptr) scene->goto_and_stop(1);
    // Starts only after every room is made, since room_settled compares its count with the final
    // _rooms.size(). With no rooms nothing ever settles, so neither closing clip plays.
    for (size_t i = 0; i < _rooms.size(); ++i) appear(i);
    if (_asset_swf) {
        if (!_asset_swf->find_as<Clip>(TITLE))
            log_line(_page_xml->source_name() + ": DorrikBones: the bundle has no clip " + TITLE);
        show_language(*_asset_swf, _global_vars ? _global_vars->language() : GlobalVars::LANG_CY);
    }
}

// [SECTION] the rooms

void DorrikBones::make_rooms() {
    PageAssetSetup& binder = *state().asset_control;
    // The binder walks the same entries up to the first whose path finds nothing, and names
    // that one and every object that is not a clip; the reader names entries without a path.
    // Each fault is told once.
    bool binder_reached = true;
    for (const AnimEntry& entry : _page_xml->anims()) {
        auto found = entry.object_path.empty() ? nullptr : binder.resolve(entry.object_path);
        // Taken before binder_reached changes, so the first entry that finds nothing still counts
        // as told. If entries 2 and 3 both find nothing, the binder names 2 and this loop names 3.
        const bool told = binder_reached || entry.object_path.empty();
        if (!found) binder_reached = false;
        // Skipped only after binder_reached is updated: an entry that is no room can still be the
        // one where the binder stopped.
        if (!entry.dorrik_result_given) continue;
        auto clip = std::dynamic_pointer_cast<Clip>(found);
        if (!clip) {
            if (!told) {
                const std::string where = _page_xml->source_name() + ":" + std::to_string(entry.line) + ": ";
                log_line(where + "DorrikBones: room \"" + entry.object_path + "\" " +
                         (found ? std::string("is a ") + found->kind() + ", not a clip"
                                : "names nothing in the bundle") +
                         "; left out");
            }
            continue;
        }
        // A result the reader refused (it said so) still makes a room, which stays empty.
        Room room{clip, entry.object_path, false};
        // A room that fails any of these tests stays in _rooms but not in the found count, so one
        // such room is enough to keep all_settled from the congratulation.
        if (entry.dorrik_result && _global_vars && _global_vars->get_bone_array(*entry.dorrik_result)) {
            clip->set_property(BONE_FOUND, "true");
            room.found = true;
            ++_state.dorrik_found_count;
        }
        _state.dorrik_bones.push_back(clip);
        // Hidden until its tween starts, and already small, so that the growth runs from 0.3 to
        // 1.1.
        clip->set_visible(false);
        clip->set_scale(START_SCALE);
        clip->goto_and_stop(1);
        _rooms.push_back(std::move(room));
    }
    // One handle per room at the same index; appear fills the slots.
    _room_tweens.resize(_rooms.size());
}

void DorrikBones::appear(size_t index) {
    const Room& room = _rooms[index];
    TweenVars grow;
    grow.scale_x = grow.scale_y = GROWN_SCALE;
    // A random value of 0.5 gives a delay of 2.5 s; with two tweens of 0.25 s the room has settled
    // at about 3 s.
    grow.delay = 1 + 3 * _platform.random().next();
    grow.on_start = [this, index] {
        Room& r = _rooms[index];
        r.clip->set_visible(true);
        if (r.found) r.clip->goto_and_stop(2);
        _platform.trace().emit("bones_room", {{"object", r.path}, {"found", r.found}});
    };
    grow.on_complete = [this, index] {
        TweenVars settle;
        settle.scale_x = settle.scale_y = 1;
        settle.on_complete = [this] { room_settled(); };
        // The settling tween takes over the slot of the finished one, so killing the handles in
        // _room_tweens reaches whichever stage a room is in.
        _room_tweens[index] = _platform.tweens().to(_rooms[index].clip, GROW_TIME, std::move(settle));
    };
    _room_tweens[index] = _platform.tweens().to(room.clip, GROW_TIME, std::move(grow));
}

void DorrikBones::room_settled() {
    // Each room reports once. With ten rooms the first nine calls return here and the tenth starts
    // the wait, so all_settled is scheduled a single time.
    if (++_state.dorrik_bone_count != static_cast<int>(_rooms.size())) return;
    _settled_wait = _platform.tweens().delayed_call(SETTLED_WAIT, [this] { all_settled(); });
}

void DorrikBones::all_settled() {
    SoundControl& sound = *_state.sound_control;
    if (_state.dorrik_found_count != static_cast<int>(_rooms.size())) {
        sound.play_talking_by_name(STILL_MORE_CLIP);
        return;
    }
    // Without a symbol for the clip its end never comes, and the page stays.
    _well_done_end = sound.add_event_listener(SoundControl::TALKING_COMPLETE, [this](Event&) {
        // One end is enough: a later talking clip must not start a second wait and ask for the
        // page again.
        _well_done_end.disconnect();
        _leave_wait = _platform.tweens().delayed_call(
            LEAVE_WAIT, [this] { change_page(CLOCK_PAGE, NewPageObject::FADE_IN, true, 1); });
    });
    sound.play_talking_by_name(WELL_DONE_CLIP);
}

// [SECTION] clean-up

void DorrikBones::cleanUp() {
    for (auto& tween : _room_tweens) tween.kill();
    _settled_wait.disconnect();
    _leave_wait.disconnect();
    // Dropped before the sound player is cleaned up, so an end reported during that step could not
    // start the leave wait.
    _well_done_end.disconnect();
    _state.sound_control->cleanup();
    BasicPage::cleanUp();
}

}  // namespace llyfr::book
