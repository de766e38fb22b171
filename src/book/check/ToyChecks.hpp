#pragma once
// The page-type checks of the story pages with a toy (rows of PageTypeChecks' table).

#include "book/check/PageTypeChecks.hpp"

namespace llyfr::book {

// Ball page: `scene` and `physics_layer` at their parents' origin unscaled, boxes of finite
// non-zero size, a ball of non-zero width; warnings when the ball starts inside a box or ten
// seconds of falling leave it off the display; the two bounce sounds.
void check_ball_page(PageTypeCheck& t);
// Plate page: the bowls, carried portions and plates, four servings per plate, bowls of two
// frames or more (a warning under five), the four spoken names.
void check_plate_page(PageTypeCheck& t);

}  // namespace llyfr::book
