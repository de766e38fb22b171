#pragma once
// The page-type checks of the bones page and the seed clock game (rows of PageTypeChecks'
// table).

#include "book/check/PageTypeChecks.hpp"

namespace llyfr::book {

// Bones page: ten room entries, `dorrik_result` 0 to 9 each once, rooms of two frames or more,
// `scene.dorrik_title` of two, the three talking clips.
void check_bones_page(PageTypeCheck& t);
// Seed clock game: `scene` at the page's origin, `mound1` … `mound10` of three frames, each
// with its plant `seed` (37 frames), the plant's three kind clips (10) and `water` (14), and
// the seeds `seed1` … `seed10`.
void check_clock_page(PageTypeCheck& t);

}  // namespace llyfr::book
