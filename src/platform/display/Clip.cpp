/*
 * Moves a clip through its frames. advance(), the go-tos and the single steps all lead to
 * show_frame(), which records the new frame, places the artwork's children, starts the frame's
 * sounds and then runs its action, which may jump again. One slot per layer remembers the object
 * placed there, so later frames can move it instead of making it anew. Slots hold objects weakly,
 * and code may remove or re-parent them, so the timeline checks the parent before it moves or
 * removes one.
 */
#include "platform/display/Clip.hpp"

#include <cmath>

#include "platform/display/Stage.hpp"
#include "platform/log/Log.hpp"

namespace llyfr {

namespace {
// A go-to inside a frame action runs the target frame's action too; this bounds such chains
// (an action that jumps to its own frame would otherwise never end).
constexpr int MAX_ACTION_DEPTH = 32;
}  // namespace

Clip::Clip() : Clip(1) {}

// A count below 1 becomes 1, so frame 1 exists and `_actions` has an entry for it.
Clip::Clip(int total_frames, std::vector<FrameLabel> labels)
    : _labels(std::move(labels)), _total(std::max(1, total_frames)) {
    init_actions();
}

Clip::Clip(std::shared_ptr<const Timeline> timeline) : _timeline(std::move(timeline)) {
    if (_timeline) {
        _total = std::max(1, _timeline->total_frames);
        _labels = _timeline->labels;
        // Slots match layers index for index, and the vector keeps this size from here on.
        _slots.resize(_timeline->layers.size());
    }
    init_actions();
    // Frame 1's children exist as soon as the clip is made, but `_entered` stays false: its sounds
    // and action wait for show_frame().
    if (_timeline) apply_timeline(1);
}

Clip::~Clip() = default;

void Clip::init_actions() {
    _actions.assign(static_cast<size_t>(_total), nullptr);
    if (!_timeline) return;
    for (int f : _timeline->stops)
        if (f >= 1 && f <= _total)
            _actions[static_cast<size_t>(f - 1)] = std::make_shared<FrameAction>([](Clip& c) { c.stop(); });
}

// Labels need not be sorted. With labels at frames 1 and 10, frame 7 gives the one at 1; of two on
// the same frame, the first listed wins.
std::string Clip::current_label() const {
    const FrameLabel* best = nullptr;
    for (auto& l : _labels)
        if (l.frame <= _current && (!best || l.frame > best->frame)) best = &l;
    return best ? best->name : std::string();
}

std::optional<int> Clip::frame_of_label(std::string_view label) const {
    for (auto& l : _labels)
        if (l.name == label) return l.frame;
    return std::nullopt;
}

bool Clip::valid_frame(int frame, const char* what) const {
    if (frame >= 1 && frame <= _total) return true;
    log_line("Clip " + describe() + ": " + what + " to frame " + std::to_string(frame) + ", but it has " +
             std::to_string(_total) + " frame" + (_total == 1 ? "" : "s"));
    return false;
}

void Clip::start_playing() {
    // Tested before `_playing` is set: afterwards will_advance() would be true for any clip of
    // several frames, and the stage would not be told that a resting clip moves again.
    if (!will_advance() && _total > 1)
        if (Stage* st = stage()) st->clips_changing();
    _playing = true;
}

void Clip::play() { start_playing(); }
void Clip::stop() { _playing = false; }

void Clip::goto_and_play(int frame) {
    if (!valid_frame(frame, "goto_and_play")) return;
    // Playing starts before the frame is shown, so a stop in the target frame's action has the
    // last word.
    start_playing();
    // Going to the frame already shown does not run its action again, unless the clip has yet to
    // enter its first frame.
    if (frame != _current || !_entered) show_frame(frame);
}

void Clip::goto_and_stop(int frame) {
    if (!valid_frame(frame, "goto_and_stop")) return;
    _playing = false;
    if (frame != _current || !_entered) show_frame(frame);
}

void Clip::goto_and_play(std::string_view label) {
    auto f = frame_of_label(label);
    if (!f) {
        log_line("Clip " + describe() + ": goto_and_play to label \"" + std::string(label) +
                 "\", which it does not have");
        return;
    }
    goto_and_play(*f);
}

void Clip::goto_and_stop(std::string_view label) {
    auto f = frame_of_label(label);
    if (!f) {
        log_line("Clip " + describe() + ": goto_and_stop to label \"" + std::string(label) +
                 "\", which it does not have");
        return;
    }
    goto_and_stop(*f);
}

void Clip::next_frame() {
    _playing = false;
    // Unlike advance(), a step does not wrap: on the last frame the clip just stops.
    if (_current < _total) show_frame(_current + 1);
}

void Clip::prev_frame() {
    _playing = false;
    if (_current > 1) show_frame(_current - 1);
}

// An empty function is stored as null, so it clears the frame's action and run_action() has no
// empty function to call.
void Clip::set_frame_action(int frame, FrameAction action) {
    if (!valid_frame(frame, "set an action")) return;
    _actions[static_cast<size_t>(frame - 1)] =
        action ? std::make_shared<FrameAction>(std::move(action)) : nullptr;
}

void Clip::clear_frame_action(int frame) {
    if (frame >= 1 && frame <= _total) _actions[static_cast<size_t>(frame - 1)] = nullptr;
}

bool Clip::has_frame_action(int frame) const {
    return frame >= 1 && frame <= _total && _actions[static_cast<size_t>(frame - 1)] != nullptr;
}

size_t Clip::frame_action_count() const {
    size_t n = 0;
    for (auto& a : _actions) n += a ? 1 : 0;
    return n;
}

void Clip::clear_frame_actions() {
    for (auto& a : _actions) a = nullptr;
}

void Clip::advance() {
    // The first call shows the current frame without moving on, even for a stopped clip, so frame
    // 1's action is not passed over.
    if (!_entered) {
        show_frame(_current);
        return;
    }
    // A clip of one frame stops here too; otherwise it would run its action on every tick.
    if (!_playing || _total == 1) return;
    show_frame(_current >= _total ? 1 : _current + 1);
}

void Clip::show_frame(int frame) {
    // Both are set before the action runs, so a go-to inside it compares against the frame now
    // shown.
    _entered = true;
    _current = frame;
    if (_timeline) {
        apply_timeline(frame);
        if (_timeline->sound_sink && !_frame_sounds_muted)
            for (auto& s : _timeline->sounds)
                if (s.frame == frame) _timeline->sound_sink->play_frame_sound(*this, s.symbol);
    }
    // Last, so the action finds this frame's children in place.
    run_action(frame);
}

void Clip::run_action(int frame) {
    auto action = _actions[static_cast<size_t>(frame - 1)];  // a copy: the action may replace itself
    if (!action) return;
    // Counts actions nested inside one another. If frames 2 and 5 jump to each other, 32 actions
    // run and the next is refused.
    if (_action_depth >= MAX_ACTION_DEPTH) {
        log_line("Clip " + describe() + ": frame actions jump in a loop at frame " + std::to_string(frame) +
                 "; stopped");
        _playing = false;
        return;
    }
    // Keep the clip alive while its own action runs (it may remove it from the tree).
    auto keep = weak_from_this().lock();
    _action_depth++;
    try {
        (*action)(*this);
    } catch (const std::exception& ex) {
        // A std::exception ends here in the log, so the depth is still counted back down and the
        // caller carries on.
        log_line("Clip " + describe() + ": the action at frame " + std::to_string(frame) +
                 " failed: " + ex.what());
    }
    _action_depth--;
}

// A slot's key_index follows the frame shown, so for an object kept over several keyframes this
// gives the factory of the keyframe now in force.
std::shared_ptr<const ChildFactory> Clip::placing_factory(const DisplayObject* child) const {
    if (!_timeline || !child || child->parent() != this) return nullptr;
    for (size_t li = 0; li < _slots.size(); ++li) {
        const LayerSlot& slot = _slots[li];
        if (slot.key_index < 0 || slot.object.lock().get() != child) continue;
        return _timeline->layers[li].keys[static_cast<size_t>(slot.key_index)].child;
    }
    return nullptr;
}

bool Clip::replace_child(DisplayObject* child, DisplayObjectPtr replacement) {
    // The slots are found first but rewritten only once the container has made the swap, so a
    // refusal leaves them as they were. Their instance stays, which is why the timeline treats the
    // replacement as the object it placed.
    std::vector<LayerSlot*> held;
    for (auto& slot : _slots)
        if (child && slot.object.lock().get() == child) held.push_back(&slot);
    DisplayObjectPtr made = replacement;
    if (!Container::replace_child(child, std::move(replacement))) return false;
    for (auto* slot : held) slot->object = made;
    return true;
}

namespace {
ChildState lerp(const ChildState& a, const ChildState& b, double t) {
    auto mix = [t](double u, double v) { return u + (v - u) * t; };
    // Rotation goes the short way round, as drawing tools tween it.
    double dr = std::remainder(b.rotation - a.rotation, 360.0);
    // From 350 to 10 degrees, dr is remainder(-340, 360) = 20, so halfway gives 360 rather than
    // 180. Visibility is not blended: it holds until the next keyframe.
    return {mix(a.x, b.x),
            mix(a.y, b.y),
            mix(a.scale_x, b.scale_x),
            mix(a.scale_y, b.scale_y),
            a.rotation + dr * t,
            mix(a.alpha, b.alpha),
            a.visible};
}

// The last keyframe starting at or before `frame` (-1: none). Keys are sorted by frame, and a
// playing clip mostly shows the frame after the last, so the search starts from the keyframe
// that placed the layer's object then (`hint`): the artwork's keys stay out of the cache.
int key_at(const std::vector<Keyframe>& keys, int frame, int hint) {
    const int n = static_cast<int>(keys.size());
    // A jump back before the hinted keyframe searches from the start: with keys at 1, 10 and 20,
    // frame 5 and hint 2, k begins at -1 and ends at 0.
    int k = hint >= 0 && hint < n && keys[static_cast<size_t>(hint)].frame <= frame ? hint : -1;
    while (k + 1 < n && keys[static_cast<size_t>(k + 1)].frame <= frame) ++k;
    return k;
}
}  // namespace

// Needs a timeline; callers check. Layers are handled in index order, so a new object can be
// placed by those already settled below it.
void Clip::apply_timeline(int frame) {
    const auto& layers = _timeline->layers;
    for (size_t li = 0; li < layers.size(); ++li) {
        const auto& keys = layers[li].keys;
        LayerSlot& slot = _slots[li];
        int ki = key_at(keys, frame, slot.key_index);
        auto current = slot.object.lock();
        // An object that code moved out of this clip is no longer touched. While it lives and its
        // instance lasts, no second one is made in its place.
        bool ours = current && current->parent() == this;
        const Keyframe* key = ki >= 0 ? &keys[static_cast<size_t>(ki)] : nullptr;

        if (!key || !key->child) {
            if (ours) remove_child(current.get());
            slot = {};
            continue;
        }
        // A keyframe without an instance id gets a key of its own, so its object is not carried
        // over to the next keyframe: layer 2, key index 3 gives -200004.
        int instance = key->instance != 0 ? key->instance : -(static_cast<int>(li) * 100000 + ki + 1);
        if (!(current && slot.instance == instance)) {
            if (ours) remove_child(current.get());
            auto made = key->child->create();
            if (!made) {
                slot = {};
                continue;
            }
            made->set_name(key->name);
            // Put it above the objects of the layers under this one.
            size_t index = 0;
            // Layers with no child here are passed over; if none below has one, the index stays 0.
            for (size_t lower = li; lower-- > 0;) {
                auto below = _slots[lower].object.lock();
                if (below && below->parent() == this) {
                    index = static_cast<size_t>(child_index(below.get())) + 1;
                    break;
                }
            }
            add_child_at(made, index);
            slot.object = made;
            slot.instance = instance;
            current = made;
            ours = true;
        }
        slot.key_index = ki;
        // A scripted child gets no state from the timeline, but is still masked, and removed when
        // its keyframes end.
        if (!ours || current->scripted()) continue;

        ChildState s = key->state;
        if (key->tween && ki + 1 < static_cast<int>(keys.size())) {
            const Keyframe& next = keys[static_cast<size_t>(ki + 1)];
            int span = next.frame - key->frame;
            // Tweens only between keyframes of the same nonzero instance; otherwise the state
            // holds still until the next keyframe.
            if (next.child && next.instance == key->instance && key->instance != 0 && span > 0) {
                // With keyframes at 10 and 20, frame 15 gives 0.5. At frame 20 the next keyframe
                // takes over, so t stays below 1 before easing.
                double t = static_cast<double>(frame - key->frame) / span;
                if (key->ease) t = key->ease(t);
                s = lerp(key->state, next.state, t);
            }
        }
        current->apply_timeline_state(s);
    }
    // Masks after every layer has its object for this frame.
    for (size_t li = 0; li < layers.size(); ++li) {
        // An index outside the slots leaves the mask null, which clears one set on an earlier
        // frame.
        int m = layers[li].masked_by;
        auto obj = _slots[li].object.lock();
        if (!obj || obj->parent() != this) continue;
        std::shared_ptr<DisplayObject> mask;
        if (m >= 0 && static_cast<size_t>(m) < _slots.size())
            mask = _slots[static_cast<size_t>(m)].object.lock();
        if (obj->mask() != mask) obj->apply_timeline_mask(mask);
    }
}

void stop_all_timelines(DisplayObject& root) {
    // stop() only clears a flag and leaves the child lists alone, so the tree can be walked
    // meanwhile.
    for_each_in_tree(root, [](DisplayObject& o) {
        if (auto* c = dynamic_cast<Clip*>(&o)) c->stop();
    });
}

}  // namespace llyfr
