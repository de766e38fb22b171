#pragma once
// The bones page: ten rooms of Dorrik's home, one per bone hidden in the story. Each room pops
// up at a random moment, showing its bone when the store says it was found; once every room
// has settled, Dorrik either congratulates the child and leads on to the seed clock game (all
// bones found) or encourages the search (some missing) and the page stays. Built on the basic
// page (arrows, text layer, previews); rooms are the description's anim entries that carry a
// `dorrik_result`, found through the binder's path cache.
//
// Everything the page schedules (room tweens, the 2 s and 1 s waits, the wait for the end of
// the congratulation) is dropped by cleanUp: after leaving, no room appears, no clip starts and
// no page is asked for.

#include <memory>
#include <string>
#include <vector>

#include "book/page/BasicPage.hpp"
#include "platform/core/Connection.hpp"
#include "platform/tween/Tweener.hpp"

namespace llyfr::book {

class SoundControl;

struct DorrikBonesState {
    // The room objects, in the order of the description's entries.
    std::vector<std::shared_ptr<Clip>> dorrik_bones;
    // Rooms whose bone is found.
    int dorrik_found_count = 0;
    // Rooms whose appearance has finished.
    int dorrik_bone_count = 0;
    std::unique_ptr<SoundControl> sound_control;
};

class DorrikBones : public BasicPage {
public:
    static constexpr const char* TYPE = "DorrikBones";
    static constexpr const char* CLOCK_PAGE = "swf/story/clock_game";
    // Talking clips of the library.
    static constexpr const char* INTRO_CLIP = "dorrik_hidden_17_bones_sfx";
    static constexpr const char* WELL_DONE_CLIP = "well_done_all_bones_sfx";
    static constexpr const char* STILL_MORE_CLIP = "still_more_bones_sfx";
    // A room carries this text property, "true" once its bone is found.
    static constexpr const char* BONE_FOUND = "bone_found";
    // The page's title: frame 1 Welsh, frame 2 English.
    static constexpr const char* TITLE = "scene.dorrik_title";
    static constexpr const char* LANGUAGE_OBJECTS[] = {TITLE};

    // Seconds. A room waits 1 to 4 s (uniform), grows to 1.1 and settles back to 1.
    static constexpr double START_SCALE = 0.3;
    static constexpr double GROWN_SCALE = 1.1;
    static constexpr Seconds GROW_TIME = 0.25;
    static constexpr Seconds SETTLED_WAIT = 2;
    static constexpr Seconds LEAVE_WAIT = 1;

    // The title's frame for `language`; the page sets it at its start, a neighbour's preview
    // before its picture is taken.
    static void show_language(Clip& root, const std::string& language);

    explicit DorrikBones(Platform& platform, PageMode mode = PageMode::App);
    ~DorrikBones() override;
    const char* kind() const override { return "DorrikBones"; }

    void init(const PageContext& context) override;
    void cleanUp() override;

    const DorrikBonesState& bones_state() const { return _state; }

private:
    struct Room {
        std::shared_ptr<Clip> clip;
        std::string path;
        bool found = false;
    };
    void make_rooms();
    void appear(size_t index);
    void room_settled();
    void all_settled();

    DorrikBonesState _state;
    std::vector<Room> _rooms;
    std::vector<TweenHandle> _room_tweens;
    ScopedConnection _settled_wait;
    ScopedConnection _leave_wait;
    ScopedConnection _well_done_end;
};

}  // namespace llyfr::book
