#pragma once
// The page-type checks of the activity pages (rows of PageTypeChecks' table): what each page
// reaches by name in its library symbol and its bundle, its back page and its sounds.

#include "book/check/PageTypeChecks.hpp"

namespace llyfr::book {

// Spot the difference: the two pictures with the same differences, four frames each, the
// markers of the found row, the back and reset buttons not covered by the bundle.
void check_spot_the_dif_page(PageTypeCheck& t);
// Shape puzzle: `scene` at the page's origin, objects paired with outlines by number, the
// markers, each object held by a point of its drawing and starting away from its outline.
void check_shape_page(PageTypeCheck& t);

}  // namespace llyfr::book
