#pragma once
// What an artwork timeline holds: layers of keyframes placing children, frame labels, the
// frames where the artwork stops, and sounds that start at frames. Built by the bundle reader
// (or by hand in tests) and shared by every clip made from the same symbol.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/DisplayObject.hpp"

namespace llyfr {

class Clip;

// Makes the object a keyframe places: a symbol instance (a new clip each time) or a leaf.
class ChildFactory {
public:
    virtual ~ChildFactory() = default;
    virtual DisplayObjectPtr create() const = 0;
};

// Easing of a tweened span, t in 0..1 -> 0..1. Null means linear.
using SpanEase = double (*)(double);

struct Keyframe {
    int frame = 1;                              // first frame of the span this keyframe starts (from 1)
    std::shared_ptr<const ChildFactory> child;  // null: the layer is empty over the span
    std::string name;                           // instance name
    ChildState state;
    // Interpolate toward the next keyframe of the layer when it holds the same instance.
    bool tween = false;
    SpanEase ease = nullptr;
    // Keyframes of one layer with the same non-zero instance id place one lasting object;
    // 0 makes this keyframe's object its own.
    int instance = 0;
};

struct TimelineLayer {
    std::string name;
    std::vector<Keyframe> keys;  // sorted by frame
    // Index of the layer whose object masks this layer's objects, or -1.
    int masked_by = -1;
    // This layer's objects are masks and are not drawn.
    bool is_mask = false;
};

struct FrameLabel {
    std::string name;
    int frame = 1;
    bool operator==(const FrameLabel&) const = default;
};

struct FrameSound {
    int frame = 1;
    std::string symbol;  // the sound symbol's name
};

// Receives the sounds a timeline starts; the bundle that made the timeline provides it.
class FrameSoundSink {
public:
    virtual ~FrameSoundSink() = default;
    virtual void play_frame_sound(Clip& clip, const std::string& symbol) = 0;
};

struct Timeline {
    int total_frames = 1;
    std::vector<TimelineLayer> layers;  // bottom first
    std::vector<FrameLabel> labels;
    std::vector<int> stops;  // frames whose artwork action is "stop"
    std::vector<FrameSound> sounds;
    std::shared_ptr<FrameSoundSink> sound_sink;
};

}  // namespace llyfr
