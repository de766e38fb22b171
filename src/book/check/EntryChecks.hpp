#pragma once
// The checks of a page description, one per kind of entry. Each reports through the
// description's DescriptionCheck; the checks that look names up in the bundle run only while
// it has a root.

#include <cstddef>

#include "book/check/DescriptionCheck.hpp"
#include "book/description/PageDescription.hpp"

namespace llyfr::book {

// How many text blocks the text layer shows: one to three entries, else none.
size_t shown_blocks(const PageDescription& d);

// What the description's reader found (grammar of every attribute).
void check_reading(DescriptionCheck& c, const PageDescription& d);
// The page element: its type, its music files and its back page.
void check_page_attributes(DescriptionCheck& c, const PageDescription& d);
// The text blocks and their narration: files that play, word times that fit the words.
void check_texts_and_voice_overs(DescriptionCheck& c, const PageDescription& d);
// An anims entry: its clip, every frame it names, its steps and pages, its bone.
void check_anim(DescriptionCheck& c, const PageDescription& d, const AnimEntry& a);
// A buttons entry: its face, its action's clips, frames and pages, its condition.
void check_button(DescriptionCheck& c, const ButtonEntry& b);

}  // namespace llyfr::book
