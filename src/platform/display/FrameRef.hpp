#pragma once
// A frame of a clip as data names it: a frame number (from 1) when the text is a whole number
// written in digits, else the name of one of the clip's frame labels. "12" is frame 12 even
// on a clip with a label "12"; "1.5" and " 3" are labels.

#include <optional>
#include <string>
#include <string_view>

namespace llyfr {

class Clip;

struct FrameRef {
    std::string text;           // as written
    std::optional<int> number;  // set when `text` is a frame number

    static FrameRef parse(std::string_view text);
    bool is_label() const { return !number; }
    // The frame on `clip`: the number when the clip has that frame, else the first label of
    // exactly that name; nothing when neither.
    std::optional<int> resolve(const Clip& clip) const;
    bool operator==(const FrameRef&) const = default;
};

}  // namespace llyfr
