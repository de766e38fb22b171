#pragma once
// The title and end pages draw their words in both languages on the frames of their objects:
// frame 1 Welsh, frame 2 English.

#include <span>
#include <string_view>

#include "platform/display/Clip.hpp"

namespace llyfr::book {

// Puts each object of `paths` (dotted, from `root`) that is a clip on the frame of `language`
// ("en": 2, anything else: 1, or its last frame when it has fewer), stopped. Objects that are
// missing are skipped: the pages say so when they wire them.
void show_language_frames(Clip& root, std::span<const char* const> paths, std::string_view language);

}  // namespace llyfr::book
