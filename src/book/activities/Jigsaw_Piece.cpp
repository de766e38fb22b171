/*
 * Keeps a piece's home, resting place and loose state in step with its place on the board:
 * check_position ends the loose state and set_loose brings it back.
 */
#include "book/activities/Jigsaw_Piece.hpp"

#include <cmath>

namespace llyfr::book {

Jigsaw_Piece::Jigsaw_Piece(std::shared_ptr<Image> image)
    : _image(std::make_shared<Bitmap>(std::move(image), true)) {
    add_child(_image);
    set_mouse_children(false);
    set_use_hand_cursor(true);
}

bool Jigsaw_Piece::check_position() {
    // With lienence 30, a drop 18 px across and 24 down from home is exactly 30 away and stays
    // loose.
    if (!(std::hypot(x() - theX, y() - theY) < lienence)) return false;
    set_position(theX, theY);
    active = false;
    set_use_hand_cursor(false);
    return true;
}

void Jigsaw_Piece::rest_at(double x, double y) {
    default_x = x;
    default_y = y;
    set_position(x, y);
}

void Jigsaw_Piece::rest_at_x(double x) {
    default_x = x;
    set_x(x);
}

void Jigsaw_Piece::rest_at_y(double y) {
    default_y = y;
    set_y(y);
}

void Jigsaw_Piece::set_loose() {
    active = true;
    dragged = false;
    set_use_hand_cursor(true);
}

}  // namespace llyfr::book
