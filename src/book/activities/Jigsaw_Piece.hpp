#pragma once
// One piece of a jigsaw: a still image cut from the picture (drawn smoothed when scaled or
// turned), and above it whatever the outline gave the piece to hold by (its `shape_handle`).
// The piece takes the pointer as a whole and shows the hand cursor while it is loose.

#include <memory>

#include "platform/display/Bitmap.hpp"
#include "platform/display/Container.hpp"

namespace llyfr::book {

// What a piece keeps; read through state().
struct Jigsaw_PieceState {
    // Its home: where it belongs, in the board's coordinates.
    int theX = 0, theY = 0;
    // Its resting place in its strip; a failed drop glides it back there.
    double default_x = 0, default_y = 0;
    // Its index, from 0 (its outline's number minus one).
    int combo_num = 0;
    // Loose, so it can be dragged.
    bool active = true;
    // Set when a drag takes it, cleared by a restart; nothing else reads it.
    bool dragged = false;
    // Pixels: a drop nearer than this to home snaps there.
    int lienence = 30;
};

class Jigsaw_Piece : public Container, private Jigsaw_PieceState {
public:
    using State = Jigsaw_PieceState;
    static constexpr int LIENENCE = 30;

    explicit Jigsaw_Piece(std::shared_ptr<Image> image);
    const char* kind() const override { return "Jigsaw_Piece"; }
    const State& state() const { return *this; }
    // The cut picture, the piece's lowest child.
    Bitmap& image() const { return *_image; }

    // Home when nearer to it than `lienence` (strictly): the piece is put exactly there, is no
    // longer loose and drops the hand cursor. Otherwise nothing changes.
    bool check_position();
    void setX(int x) { theX = x; }
    void setY(int y) { theY = y; }
    void set_num(int n) { combo_num = n; }
    int get_num() const { return combo_num; }

    // Its resting place in the strip, where it is put at once.
    void rest_at(double x, double y);
    void rest_at_x(double x);
    void rest_at_y(double y);
    void set_loose();
    void set_dragged(bool v) { dragged = v; }

private:
    std::shared_ptr<Bitmap> _image;
};

}  // namespace llyfr::book
