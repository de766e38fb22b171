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
// Jigsaw: the picture, the cut lines and the outlines `shape_1` … `shape_N` without gaps, each
// 1 to 4,096 px a side; warnings for an outline outside the picture and a missing border.
void check_jigsaw_page(PageTypeCheck& t);
// Colouring: the coloured picture and the line art; the library symbol's eighteen palette
// buttons, tools, confirmation and five unnamed backdrop children lowest.
void check_draw_page(PageTypeCheck& t);

}  // namespace llyfr::book
