/*
 * Binds a page description to its loaded bundle: init puts the bundle root on the page, then turns
 * the description's entries into frame actions, tap listeners, step lists, timed triggers and
 * buttons. Later, swipe_event plays what was listed for a step, while taps and button clicks run
 * play, sound, language or page-change actions. Object paths go through resolve, which remembers
 * what it found. Every frame action set here is also noted in _frame_actions, so that cleanUp can
 * take it off clips that outlive the binder. A page change may destroy the binder in mid-call, so
 * code after one must not touch members.
 */
#include "book/page/PageAssetSetup.hpp"

#include "book/buttons/BasicButton.hpp"
#include "book/buttons/EmptyButton.hpp"
#include "book/buttons/PlayOnClickButton.hpp"
#include "book/navigation/RefreshPageEvent.hpp"
#include "book/settings/GlobalVars.hpp"
#include "platform/Platform.hpp"
#include "platform/core/Assert.hpp"
#include "platform/input/PointerEvent.hpp"
#include "platform/log/Log.hpp"

namespace llyfr::book {

PageAssetSetup::PageAssetSetup(Platform& platform) : _platform(platform) {}

// Listeners registered here capture this, so they have to be disconnected before the object goes,
// even if the page has already called cleanUp itself.
PageAssetSetup::~PageAssetSetup() { cleanUp(); }

std::string PageAssetSetup::where(int line) const {
    return _page_xml->source_name() + ":" + std::to_string(line) + ": ";
}

// [SECTION] paths

std::shared_ptr<DisplayObject> PageAssetSetup::resolve(const std::string& path) {
    // While a remembered object lives, its path keeps naming that same object, even if a fresh
    // search of the bundle would now give another.
    for (auto& r : ref_array)
        if (r.path == path) {
            if (auto o = r.the_mc.lock()) return o;
        }
    if (!_asset_swf || path.empty()) return nullptr;
    DisplayObject* found = _asset_swf->find(path);
    if (!found) return nullptr;
    auto shared = found->shared_from_this();
    // Reached only when the path was never found before or its object has died, so the dead entry
    // is dropped first and each path keeps a single entry.
    std::erase_if(ref_array, [&](const Ref& r) { return r.path == path; });
    ref_array.push_back({path, shared});
    return shared;
}

// Null means either that the path names nothing or that it names something other than a clip;
// callers cannot tell the two apart.
std::shared_ptr<Clip> PageAssetSetup::resolve_clip(const std::string& path) {
    return std::dynamic_pointer_cast<Clip>(resolve(path));
}

// [SECTION] frame actions

bool PageAssetSetup::set_action(Clip& clip, const FrameRef& at, Clip::FrameAction action, int line,
                                const char* attribute) {
    // The frame is looked up once, now: a label becomes a number here, and a reference the clip
    // lacks leaves the clip untouched and returns false.
    auto frame = at.resolve(clip);
    if (!frame) {
        log_line(where(line) + "anim " + attribute + ": " + clip.describe() + " has no " +
                 (at.is_label() ? "frame label \"" + at.text + "\"" : "frame " + at.text) +
                 "; nothing set there");
        return false;
    }
    clip.set_frame_action(*frame, std::move(action));
    // Noted weakly with the resolved frame number, so the record does not keep the clip alive and
    // cleanUp can clear exactly this frame.
    _frame_actions.emplace_back(std::static_pointer_cast<Clip>(clip.shared_from_this()), *frame);
    return true;
}

void PageAssetSetup::set_stop(Clip& clip, const FrameRef& at, int line, const char* attribute) {
    set_action(
        clip, at, [](Clip& c) { c.stop(); }, line, attribute);
}

namespace {
// Goes to a frame reference and plays or stops; a reference the clip lacks does nothing.
void go_to(Clip& c, const FrameRef& to, bool play) {
    // Looked up each time the action runs, and silently ignored when missing; bind_anim logs a
    // missing target once, while binding.
    auto frame = to.resolve(c);
    if (!frame) return;
    if (play)
        c.goto_and_play(*frame);
    else
        c.goto_and_stop(*frame);
}
}  // namespace

// [SECTION] binding

void PageAssetSetup::init(Stage& the_stage, IOwningPage& page, std::shared_ptr<Clip> asset_swf,
                          std::shared_ptr<const PageDescription> page_xml, std::string language,
                          GlobalVars& global_vars, int page_num) {
    LLYFR_ASSERT(page_xml, "PageAssetSetup::init: pass the page's description (an empty one for none)");
    _the_stage = &the_stage;
    _page_swf = &page;
    _asset_swf = std::move(asset_swf);
    // From here on _page_xml is never null, even where the assertion does not stop the program;
    // where() and the binding loops dereference it unchecked.
    _page_xml = page_xml ? std::move(page_xml) : std::make_shared<const PageDescription>();
    _language = std::move(language);
    _global_vars = &global_vars;
    _page_num = page_num;
    // The members above are already set at this point, but no entry is bound: bind_button, for
    // one, adds to _asset_swf without checking it.
    if (!_asset_swf) {
        log_line("PageAssetSetup: [init] no bundle root for " + _page_xml->source_name() + "; nothing bound");
        return;
    }

    _page_swf->page_display().add_child(_asset_swf);

    // Parks the clips directly under "sound_storage" on frame 1; a play_sound action later starts
    // its clip from frame 2. The child list is copied first, so the loop does not depend on the
    // live list while clips are being moved.
    if (auto* storage = _asset_swf->child_by_name("sound_storage"))
        if (auto* holder = storage->as_container())
            for (auto& child : std::vector(holder->children()))
                if (auto* sound = dynamic_cast<Clip*>(child.get())) sound->goto_and_stop(1);

    const auto& anims = _page_xml->anims();
    // An entry whose path finds nothing ends the binding of all later ones: with 10 entries and a
    // failure at index 3, the log reports 10 - 3 - 1 = 6 after it. An entry that names a non-clip
    // is skipped alone. The index is needed for that count.
    for (size_t i = 0; i < anims.size(); ++i) {
        const AnimEntry& entry = anims[i];
        auto found = resolve(entry.object_path);
        if (!found) {
            // The reader has already said so for an entry without a path.
            if (!entry.object_path.empty())
                log_line(where(entry.line) + "anim object_path: \"" + entry.object_path +
                         "\" names nothing in the bundle; this entry and the " +
                         std::to_string(anims.size() - i - 1) + " after it are not bound");
            break;
        }
        auto clip = std::dynamic_pointer_cast<Clip>(found);
        if (!clip) {
            log_line(where(entry.line) + "anim object_path: \"" + entry.object_path + "\" is a " +
                     found->kind() + ", not a clip; entry skipped");
            continue;
        }
        bind_anim(entry, *clip, clip);
    }

    // Buttons are bound even when the loop above stopped early. They come after the entries and
    // are added to the bundle root itself.
    for (const ButtonEntry& entry : _page_xml->buttons()) bind_button(entry);

    // The bundle was added on top of the page's display and would cover the sticker, so the
    // sticker is raised again, but only if it is a direct child of that display.
    if (Clip* sticker = _page_swf->bone_found_mc())
        if (sticker->parent() == &_page_swf->page_display()) _page_swf->page_display().raise_to_top(sticker);
}

// Applies one entry to its clip. The parts are independent, so a single entry may carry frame
// jumps, stops, timed triggers, a step action, a click kind and a bone together.
void PageAssetSetup::bind_anim(const AnimEntry& entry, Clip& clip, const std::shared_ptr<Clip>& shared) {
    const int line = entry.line;
    if (entry.stopped_at_start()) clip.goto_and_stop(1);

    // Each action is set on this entry's own clip with this entry's own values; it reaches
    // the clip through its argument, so it never keeps the clip alive.
    if (entry.goto_and_stop)
        set_action(
            clip, entry.goto_and_stop->at, [to = entry.goto_and_stop->to](Clip& c) { go_to(c, to, false); },
            line, "gotoAndStop");
    if (entry.goto_and_play)
        set_action(
            clip, entry.goto_and_play->at, [to = entry.goto_and_play->to](Clip& c) { go_to(c, to, true); },
            line, "gotoAndPlay");
    // go_to ignores a missing target without a word, so the targets are checked here, where the
    // entry's line is still known for the log.
    for (auto& jump : {entry.goto_and_stop, entry.goto_and_play})
        if (jump && !jump->to.resolve(clip))
            log_line(where(line) + "anim: " + clip.describe() + " has no frame \"" + jump->to.text +
                     "\" to go to");

    for (const FrameRef& item : entry.stop) {
        // A stop given as the number 1 also takes effect at once, holding the clip on its first
        // frame, besides being set as a frame action like the others.
        if (item.number && *item.number == 1) clip.goto_and_stop(1);
        set_stop(clip, item, line, "stop");
    }

    for (const TimedEvent& t : entry.trigger) time_trigger.push_back({shared, t});

    if (entry.on_event) {
        // The three vectors run in parallel: index i in each belongs to the same entry, so they
        // must grow together. swipe_event walks them by one index.
        auto& lists = swipe_vectors[static_cast<size_t>(entry.on_event->step)];
        lists.mc_vector.push_back(shared);
        lists.frame_vector.push_back(entry.on_event->frame);
        lists.action_vector.push_back(entry.on_event->verb);
    }

    auto page_change_action = [this](const FramePageChange& change, bool hide_toolbar) {
        // The page pointer is copied out so that the action holds no reference to the binder. The
        // path and transition are copied as well, since the action runs long after this call.
        IOwningPage* page = _page_swf;
        return [page, path = change.page_path, tran = change.transition, hide_toolbar](Clip& c) {
            page->change_page(path, tran, hide_toolbar, 1);
            c.stop();  // the clip outlives its own action; the binder may not
        };
    };
    // The clip owns its listeners, so a strong pointer captured in one of them would keep the clip
    // alive through itself.
    std::weak_ptr<Clip> weak = shared;
    switch (entry.on_click) {
        case ClickKind::Play:
            _listeners += clip.add_event_listener(pointer::TAP, [this, weak](Event&) {
                if (auto c = weak.lock()) on_play_tap(*c);
            });
            break;
        case ClickKind::ChangeLang:
            _listeners += clip.add_event_listener(pointer::TAP, [this](Event&) { on_change_lang(); });
            break;
        case ClickKind::ChangePage:
            // No tap listener is added for this kind: the page changes when the clip reaches the
            // given frame, with the toolbar hidden. The reader must have filled click_change_page
            // whenever it chose this kind, as it is dereferenced unchecked.
            set_action(clip, entry.click_change_page->frame,
                       page_change_action(*entry.click_change_page, true), line, "onClick");
            break;
        case ClickKind::None:
            break;
    }

    // Same mechanism as the click page change, but this one asks for the toolbar to stay.
    if (entry.action)
        set_action(clip, entry.action->frame, page_change_action(*entry.action, false), line, "action");

    if (entry.dorrik_bone) bind_bone(entry, clip);
}

// Pages count from 1 and slots from 0. With 12 slots, page 1 uses slot 0 and page 12 slot 11; page
// 0 (slot -1) and page 13 (slot 12) have none.
bool PageAssetSetup::bone_slot_in_store() const {
    int slot = _page_num - 1;
    return slot >= 0 && static_cast<size_t>(slot) < _global_vars->bone_array().size();
}

// The marker property goes on the entry's clip, the one that is tapped, while the bone is a
// separate object that fades. on_play_tap reads the marker, so a bone can be found only if the
// entry's click kind is Play.
void PageAssetSetup::bind_bone(const AnimEntry& entry, Clip& clip) {
    auto bone = resolve(*entry.dorrik_bone);
    if (!bone) {
        log_line(where(entry.line) + "anim dorrik_bone: \"" + *entry.dorrik_bone +
                 "\" names nothing in the bundle; no bone on this page");
        return;
    }
    _bone_mc = bone;
    int slot = _page_num - 1;
    if (!bone_slot_in_store()) {
        // A page outside the story's numbering (the tester, position 0, a short store): the
        // bone still works on screen, but there is no slot to keep the find in.
        log_line(where(entry.line) + "anim dorrik_bone: page " + std::to_string(_page_num) +
                 " has bone slot " + std::to_string(slot) + ", outside the " +
                 std::to_string(_global_vars->bone_array().size()) +
                 " slots of the store; the find will not be kept");
        clip.set_property(BONE_PROPERTY, DORRIK_BONE);
        return;
    }
    // A bone found earlier is hidden and its clip left unmarked, so tapping that clip merely plays
    // it.
    if (_global_vars->get_bone_array(slot))
        bone->set_visible(false);
    else
        clip.set_property(BONE_PROPERTY, DORRIK_BONE);
}

void PageAssetSetup::bind_button(const ButtonEntry& entry) {
    std::shared_ptr<PageButton> button;
    switch (entry.kind) {
        case ButtonKind::Basic:
            button = std::make_shared<BasicButton>();
            break;
        case ButtonKind::Movieclip:
            button = std::make_shared<EmptyButton>();
            break;
        case ButtonKind::AnimOnClick:
            button = std::make_shared<PlayOnClickButton>(_platform.scheduler());
            break;
        case ButtonKind::Unknown:
            return;  // the reader has logged it
    }
    // The button joins the root before its face is resolved. Without a face it is still set up and
    // listened to; only the log tells of it.
    _asset_swf->add_child(button);
    if (auto face = resolve(entry.object_path))
        button->set_the_mc(face);
    else
        log_line(where(entry.line) + "button object_path: \"" + entry.object_path +
                 "\" names nothing in the bundle: can't find a button movieclip");
    button->setup_action(entry.action, entry.action_if);
    button->enableBtn();
    _listeners += button->add_event_listener(ButtonClicked::BUTTON_CLICKED, [this](Event& e) {
        if (auto* clicked = e.as<ButtonClicked>()) on_button_clicked(clicked->get_button_actions());
    });
    _button_array.push_back(std::move(button));
}

// [SECTION] steps

void PageAssetSetup::swipe_event(std::string_view type, std::string_view first, std::string_view second,
                                 std::string_view third, std::string_view fourth) {
    // The caller passes its own event names in step order, so a type equal to `third` gives step
    // 2. If two names are equal the earlier step wins, and an unknown type changes nothing, not
    // even the pending triggers.
    const std::string_view names[STEP_COUNT] = {first, second, third, fourth};
    int step = -1;
    for (int s = 0; s < STEP_COUNT && step < 0; ++s)
        if (type == names[s]) step = s;
    if (step < 0) return;

    start_triggers(block_name(step));

    const StepLists& lists = swipe_vectors[static_cast<size_t>(step)];
    for (size_t i = 0; i < lists.mc_vector.size(); ++i) {
        auto clip = lists.mc_vector[i].lock();
        if (!clip) continue;
        const std::string& verb = lists.action_vector[i];
        int frame = lists.frame_vector[i];
        // A goto verb needs a frame above 0; "gotoAndPlay" with frame 0, like any other verb,
        // falls through to a plain play from where the clip stands.
        if (verb == "gotoAndPlay" && frame > 0)
            clip->goto_and_play(frame);
        else if (verb == "gotoAndStop" && frame > 0)
            clip->goto_and_stop(frame);
        else
            clip->play();
    }
}

// Poses a bundle as a step would leave it, without binding anything: only "gotoAndStop" entries of
// that step count. It ends at the first entry whose path finds nothing, as init does, so entries
// that init would leave unbound are not shown either.
void PageAssetSetup::show_step_frames(Clip& root, const PageDescription& description, int step) {
    for (const AnimEntry& entry : description.anims()) {
        DisplayObject* found = entry.object_path.empty() ? nullptr : root.find(entry.object_path);
        if (!found) return;
        auto* clip = dynamic_cast<Clip*>(found);
        const auto& on = entry.on_event;
        if (clip && on && on->step == step && on->verb == "gotoAndStop" && on->frame > 0 &&
            on->frame <= clip->total_frames())
            clip->goto_and_stop(on->frame);
    }
}

void PageAssetSetup::start_triggers(const std::string& block) {
    // Delayed calls still pending from the previous step are dropped even if the new step has
    // none, so a quick change of step cannot let old ones fire late.
    tween_vector.disconnect_all();
    for (const TimeTrigger& t : time_trigger) {
        if (t.event.swipe != block) continue;
        bool play = t.event.is_goto_and_play();
        if (!play && !t.event.is_goto_and_stop()) continue;
        // Trigger times are in milliseconds and the tween engine takes seconds: 1500 becomes 1.5.
        // The call holds the clip weakly and does nothing if it has gone.
        tween_vector += _platform.tweens().delayed_call(t.event.time / 1000.0,
                                                        [anim = t.anim, play, frame = t.event.frame_number] {
                                                            auto clip = anim.lock();
                                                            if (!clip) return;
                                                            if (play)
                                                                clip->goto_and_play(frame);
                                                            else
                                                                clip->goto_and_stop(frame);
                                                        });
    }
}

// [SECTION] taps

void PageAssetSetup::on_play_tap(Clip& clip) {
    // The clip plays on every tap; the rest runs only while it carries the bone marker. The find
    // is stored where the page has a slot, and the marker is then blanked.
    clip.play();
    const std::string* marker = clip.property(BONE_PROPERTY);
    if (!marker || *marker != DORRIK_BONE) return;

    if (bone_slot_in_store()) _global_vars->set_bone_array(_page_num - 1);
    clip.set_property(BONE_PROPERTY, "");

    auto bone = _bone_mc.lock();
    if (!bone) return;
    IOwningPage* page = _page_swf;
    TweenVars vars;
    vars.alpha = 0;
    // The wait grows with the clip's whole length in frames, giving its animation time to run
    // before the bone fades. The handle is kept in _bone_fade so that cleanUp can kill a fade
    // still waiting.
    vars.delay = clip.total_frames() / BONE_FRAMES_PER_SECOND;
    vars.on_start = [page] {
        if (Clip* sticker = page->bone_found_mc()) sticker->goto_and_play(2);
    };
    _bone_fade = _platform.tweens().to(bone, BONE_FADE, std::move(vars));
}

void PageAssetSetup::on_change_lang() {
    // Any language other than LANG_CY switches to LANG_CY. The new value is stored before the
    // event goes out, so whoever rebuilds the page already reads it.
    _global_vars->set_language(_global_vars->language() == GlobalVars::LANG_CY ? GlobalVars::LANG_EN
                                                                               : GlobalVars::LANG_CY);
    RefreshPageEvent e(RefreshPageEvent::CHANGE_LANG, {}, false);
    dispatch_event(e);  // may end the page and this binder
}

void PageAssetSetup::on_button_clicked(const ButtonActions& actions) {
    // A weak watch on a member of this binder: it expires when the binder is destroyed, which an
    // action that changes the page can cause while the loop is still running.
    std::weak_ptr<int> lifetime = _lifetime;
    for (const ButtonAction& record : actions) {
        auto action = ButtonActionSpec::parse(record.action);
        // Records are tried in order, and the first one without a condition ends the list, whether
        // or not its action could be read. Conditional records before it can each run, so several
        // may act on one click.
        if (record.action_if.empty()) {
            if (action) perform(*action);
            return;
        }
        // A condition that cannot be read counts as never true, so its record is skipped instead
        // of running unconditionally.
        ButtonCondition cond = ButtonCondition::parse(record.action_if).value_or(ButtonCondition::never());
        if (cond.kind != ButtonCondition::TimelineCheck) continue;
        auto clip = resolve_clip(cond.path);
        if (!clip) {
            log_line("PageAssetSetup: [button] tl_check \"" + cond.path + "\" names no clip in " +
                     _page_xml->source_name() + "; action skipped");
            continue;
        }
        if (clip->current_frame() == cond.frame && action) {
            perform(*action);
            if (lifetime.expired()) return;
        }
    }
}

void PageAssetSetup::perform(const ButtonActionSpec& action) {
    switch (action.kind) {
        case ButtonActionSpec::PlayAnim: {
            auto clip = resolve_clip(action.path);
            if (!clip) {
                log_line("PageAssetSetup: [button] play_anim \"" + action.path + "\" names no clip in " +
                         _page_xml->source_name());
                return;
            }
            if (action.from)
                go_to(*clip, *action.from, true);
            else
                clip->play();
            // Playback has already begun here, so a stop frame the clip lacks is logged and the
            // clip simply runs on.
            if (action.stop_at) {
                auto frame = action.stop_at->resolve(*clip);
                if (!frame) {
                    log_line("PageAssetSetup: [button] play_anim: " + clip->describe() + " has no frame \"" +
                             action.stop_at->text + "\" to stop at");
                    return;
                }
                clip->set_frame_action(*frame, [](Clip& c) { c.stop(); });
                _frame_actions.emplace_back(clip, *frame);
            }
            return;
        }
        case ButtonActionSpec::PlaySound: {
            auto clip = resolve_clip(action.path);
            if (!clip) {
                log_line("PageAssetSetup: [button] play_sound \"" + action.path + "\" names no clip in " +
                         _page_xml->source_name());
                return;
            }
            clip->goto_and_play(2);
            // The sound is already playing; the label only marks where to stop it. Without the
            // label the clip is left running and a log line says so.
            if (auto end = clip->frame_of_label("end_sound")) {
                clip->set_frame_action(*end, [](Clip& c) { c.stop(); });
                _frame_actions.emplace_back(clip, *end);
            } else {
                log_line("PageAssetSetup: [button] play_sound: " + clip->describe() +
                         " has no frame label \"end_sound\"");
            }
            return;
        }
        case ButtonActionSpec::ChangePage:
            _page_swf->change_page(action.path, action.transition, true, 1);  // may end this binder
            return;
        case ButtonActionSpec::None:
            return;
    }
}

// [SECTION] tear-down

size_t PageAssetSetup::registration_count() const {
    // Counts what is still live, not what was ever registered: a frame action counts only if its
    // clip exists and still has an action on that frame, and a button only while enabled.
    size_t n = tween_vector.live_count() + _listeners.live_count() + (_bone_fade.active() ? 1 : 0);
    for (auto& [clip, frame] : _frame_actions)
        if (auto c = clip.lock(); c && c->has_frame_action(frame)) ++n;
    for (auto& b : _button_array) n += b->enabled() ? 1 : 0;
    return n;
}

void PageAssetSetup::cleanUp() {
    tween_vector.disconnect_all();
    _listeners.disconnect_all();
    _bone_fade.kill();
    for (auto& b : _button_array) b->cleanUp();
    // Clips may be held elsewhere and outlive the binder, and their page-change actions carry a
    // bare page pointer, so the actions are cleared from every clip still alive. Emptying the list
    // afterwards leaves a second call nothing to clear.
    for (auto& [clip, frame] : _frame_actions)
        if (auto c = clip.lock()) c->clear_frame_action(frame);
    _frame_actions.clear();
}

}  // namespace llyfr::book
