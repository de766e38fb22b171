/*
 * Reads a frame reference from text, then looks it up on a given clip.
 */
#include "platform/display/FrameRef.hpp"

#include <charconv>

#include "platform/display/Clip.hpp"

namespace llyfr {

FrameRef FrameRef::parse(std::string_view text) {
    FrameRef r{std::string(text), std::nullopt};
    int v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be used up, so "1.5" stays a label, as does a number too large for an
    // int.
    if (!text.empty() && ec == std::errc{} && p == text.data() + text.size()) r.number = v;
    return r;
}

std::optional<int> FrameRef::resolve(const Clip& clip) const {
    if (number) {
        if (*number >= 1 && *number <= clip.total_frames()) return number;
        return std::nullopt;
    }
    return clip.frame_of_label(text);
}

}  // namespace llyfr
