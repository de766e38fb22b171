#pragma once
// Brings a page's asset bundle to life from its description: frames where clips stop or jump,
// page changes at frames, animations timed against the text steps, taps that play a clip or
// switch the language, the page's hidden bone, and the description's buttons.
//
// Every basic page owns one (its asset_control) and starts it from its own init. The binder
// keeps what it registers (frame actions, listeners, delayed calls, the bone fade) and undoes
// all of it in cleanUp. Handlers that may end the page (a page change, a language switch)
// touch nothing of the binder after the request, because the page and its binder can be gone
// by the time the request returns.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "book/buttons/PageButton.hpp"
#include "book/description/PageDescription.hpp"
#include "book/page/IOwningPage.hpp"
#include "platform/core/Connection.hpp"
#include "platform/core/Event.hpp"
#include "platform/display/Clip.hpp"
#include "platform/tween/Tweener.hpp"

namespace llyfr {
class Platform;
class Stage;
}  // namespace llyfr

namespace llyfr::book {

class GlobalVars;

class PageAssetSetup : public EventDispatcher {
public:
    // The text of the marker a clip carries while it holds the page's uncollected bone.
    static constexpr const char* DORRIK_BONE = "DORRIK_BONE";
    static constexpr const char* BONE_PROPERTY = "dorrik_bone";
    // The bone fades once the found clip has had time to run: its frames at this rate.
    static constexpr double BONE_FRAMES_PER_SECOND = 35;
    static constexpr Seconds BONE_FADE = 0.5;

    explicit PageAssetSetup(Platform& platform);
    ~PageAssetSetup() override;
    PageAssetSetup(const PageAssetSetup&) = delete;
    PageAssetSetup& operator=(const PageAssetSetup&) = delete;

    // Binds everything. The page, the bundle root and the store must outlive the binder or its
    // cleanUp, whichever comes first. `page_num`: the page's position in its catalogue
    // category; its bone slot is page_num - 1.
    void init(Stage& the_stage, IOwningPage& page, std::shared_ptr<Clip> asset_swf,
              std::shared_ptr<const PageDescription> page_xml, std::string language, GlobalVars& global_vars,
              int page_num);
    // A text step has begun: `type` is compared with the four step names in order.
    void swipe_event(std::string_view type, std::string_view first, std::string_view second,
                     std::string_view third, std::string_view fourth);
    void cleanUp();
    // What a step sets at once, for a root that is not bound (a neighbour's preview): the
    // clips its onEvent entries stop on a frame go there. The entries are walked as binding
    // walks them, so a path that names nothing ends the list; nothing is logged.
    static void show_step_frames(Clip& root, const PageDescription& description, int step);

    // [SECTION] state, for the page and for tests
    int page_num() const { return _page_num; }
    DisplayObject* bone_mc() const { return _bone_mc.lock().get(); }
    const std::vector<std::shared_ptr<PageButton>>& button_array() const { return _button_array; }
    // Delayed calls of the current step that have not fired yet.
    size_t pending_trigger_count() const { return tween_vector.live_count(); }
    // Everything the binder has registered and not yet undone: listeners, delayed calls,
    // frame actions, the bone fade, enabled buttons.
    size_t registration_count() const;

    // The object at a dotted path from the bundle root, resolved once and then remembered,
    // also after it moves in the display tree (button faces do). Null when some step finds
    // nothing.
    std::shared_ptr<DisplayObject> resolve(const std::string& path);
    std::shared_ptr<Clip> resolve_clip(const std::string& path);

private:
    struct Ref {
        std::string path;
        std::weak_ptr<DisplayObject> the_mc;
    };
    // One `trigger` item with its clip.
    struct TimeTrigger {
        std::weak_ptr<Clip> anim;
        TimedEvent event;
    };
    // The `onEvent` entries of one step, in description order.
    struct StepLists {
        std::vector<std::weak_ptr<Clip>> mc_vector;
        std::vector<int> frame_vector;  // -1: no frame written
        std::vector<std::string> action_vector;
    };

    std::string where(int line) const;
    void bind_anim(const AnimEntry& entry, Clip& clip, const std::shared_ptr<Clip>& shared);
    void bind_button(const ButtonEntry& entry);
    void bind_bone(const AnimEntry& entry, Clip& clip);
    // Sets a frame action at a frame reference; a label the clip lacks sets nothing (logged).
    bool set_action(Clip& clip, const FrameRef& at, Clip::FrameAction action, int line,
                    const char* attribute);
    void set_stop(Clip& clip, const FrameRef& at, int line, const char* attribute);
    void start_triggers(const std::string& block);
    void on_play_tap(Clip& clip);
    void on_change_lang();
    void on_button_clicked(const ButtonActions& actions);
    void perform(const ButtonActionSpec& action);
    bool bone_slot_in_store() const;

    Platform& _platform;
    Stage* _the_stage = nullptr;
    IOwningPage* _page_swf = nullptr;
    std::shared_ptr<Clip> _asset_swf;
    std::shared_ptr<const PageDescription> _page_xml;
    std::string _language;
    GlobalVars* _global_vars = nullptr;
    int _page_num = 0;

    std::weak_ptr<DisplayObject> _bone_mc;
    std::vector<std::shared_ptr<PageButton>> _button_array;
    std::vector<Ref> ref_array;
    std::array<StepLists, STEP_COUNT> swipe_vectors;  // swipe0_..._vector to swipe3_..._vector
    std::vector<TimeTrigger> time_trigger;
    ConnectionSet tween_vector;  // pending delayed calls of the current step

    ConnectionSet _listeners;  // taps on clips, the buttons' clicks
    std::vector<std::pair<std::weak_ptr<Clip>, int>> _frame_actions;
    TweenHandle _bone_fade;
    // Expires with the binder. A button's actions run one after another, and one of them may
    // ask for a page whose owner lets this binder go at once; the loop looks here before the
    // next action. Not a registration: nothing of the scheduler's calls back into the loop.
    std::shared_ptr<int> _lifetime = std::make_shared<int>(0);
};

}  // namespace llyfr::book
