#pragma once
// A container with a timeline: frames numbered from 1, optional labels, play and stop, and
// one action per frame that runs whenever the clip comes to show that frame (by playing on or
// by a go-to). The artwork's stops load as such actions; setting an action replaces the
// frame's earlier one, the artwork's included. Clips inside clips run on their own timelines.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/Container.hpp"
#include "platform/display/Timeline.hpp"

namespace llyfr {

class Clip : public Container {
public:
    using FrameAction = std::function<void(Clip&)>;

    // A clip of one frame with no artwork (a plain holder that code fills).
    Clip();
    // A clip of `total_frames` frames with no artwork (tests, code-drawn clips).
    explicit Clip(int total_frames, std::vector<FrameLabel> labels = {});
    // A clip that shows an artwork timeline.
    explicit Clip(std::shared_ptr<const Timeline> timeline);
    ~Clip() override;
    const char* kind() const override { return "Clip"; }
    Clip* as_clip() override { return this; }
    const Clip* as_clip() const override { return this; }

    // [SECTION] timeline state
    int current_frame() const { return _current; }
    int total_frames() const { return _total; }
    bool is_playing() const { return _playing; }
    // The label at the current frame, or the nearest one before it; empty when none.
    std::string current_label() const;
    const std::vector<FrameLabel>& labels() const { return _labels; }
    // Frame of the first label with exactly this name.
    std::optional<int> frame_of_label(std::string_view label) const;

    // [SECTION] control. A frame out of range or a label that does not exist changes nothing
    // and writes one log line naming the clip.
    void play();
    void stop();
    void goto_and_play(int frame);
    void goto_and_play(std::string_view label);
    void goto_and_stop(int frame);
    void goto_and_stop(std::string_view label);
    void next_frame();
    void prev_frame();

    // [SECTION] frame actions
    void set_frame_action(int frame, FrameAction action);
    void clear_frame_action(int frame);
    bool has_frame_action(int frame) const;
    // Frames that hold an action (artwork stops included).
    size_t frame_action_count() const;
    void clear_frame_actions();
    // From now on the timeline's frame sounds are not started for this clip (its bundle has
    // been unloaded; clips made later from the same timeline still start them).
    void mute_frame_sounds() { _frame_sounds_muted = true; }

    // Called once per tick for every clip on the stage: a clip that has not shown its first
    // frame yet shows it (running its action); a playing clip moves on one frame, wrapping
    // from the last frame to the first.
    void advance();
    // Would advance() change anything now? (False for a clip that rests: stopped, or of one
    // frame, once it has shown its first.)
    bool will_advance() const { return !_entered || (_playing && _total > 1); }

    const std::shared_ptr<const Timeline>& timeline() const { return _timeline; }

    // [SECTION] children the timeline placed
    // The factory of the keyframe that placed `child`; null when this clip's timeline did not
    // place it (code added it, or it is not a child).
    std::shared_ptr<const ChildFactory> placing_factory(const DisplayObject* child) const;
    // As Container's; a child the timeline placed stays placed: from now on the timeline moves,
    // keeps and removes `replacement` as it would have the old object.
    bool replace_child(DisplayObject* child, DisplayObjectPtr replacement) override;

private:
    void init_actions();
    // Playing again after a rest: the stage lists this clip among those it advances.
    void start_playing();
    bool valid_frame(int frame, const char* what) const;
    void show_frame(int frame);
    void apply_timeline(int frame);
    void run_action(int frame);

    std::shared_ptr<const Timeline> _timeline;
    std::vector<FrameLabel> _labels;
    int _total = 1;
    int _current = 1;
    bool _playing = true;
    bool _entered = false;
    bool _frame_sounds_muted = false;
    int _action_depth = 0;
    std::vector<std::shared_ptr<FrameAction>> _actions;  // index frame - 1

    struct LayerSlot {
        std::weak_ptr<DisplayObject> object;
        int key_index = -1;  // keyframe that placed it
        int instance = 0;    // instance id it stands for (or a unique key)
    };
    std::vector<LayerSlot> _slots;
};

// Stops the timeline of `root` and of every clip inside it.
void stop_all_timelines(DisplayObject& root);

}  // namespace llyfr
