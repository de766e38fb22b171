/*
 * Puts the clips found on frame 2 for English, otherwise 1, capped by their frame count: a
 * one-frame clip stays on 1.
 */
#include "book/custom/LanguageFrames.hpp"

#include <algorithm>

#include "book/settings/GlobalVars.hpp"

namespace llyfr::book {

void show_language_frames(Clip& root, std::span<const char* const> paths, std::string_view language) {
    const int frame = language == GlobalVars::LANG_EN ? 2 : 1;
    for (const char* path : paths)
        if (Clip* clip = root.find_as<Clip>(path)) clip->goto_and_stop(std::min(frame, clip->total_frames()));
}

}  // namespace llyfr::book
