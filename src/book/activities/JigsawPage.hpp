#pragma once
// The jigsaw page. The pieces are cut once, at the start, from the bundle's picture through
// its outlines, and scattered in two strips at the left and right edges of the screen; the
// board shows only the cut lines. A piece dropped nearer than its `lienence` to its home snaps
// there at once; one dropped elsewhere glides back to its resting place. When the last piece is
// in, the picture fades in over the pieces, the pieces and the lines fade out, the border
// shows and the win chime plays. The restart button scatters the pieces again.
//
// Drawn parts (the library symbol JigsawPage): `btn_back`, `reset_button` and `puzzle_holder`
// with `image_holder` (the picture and the cut lines), `mask_layer` (left empty: pieces are cut
// straight through their outlines) and `piece_holder` (the pieces, topmost), all three sharing
// the page's origin. The bundle's `scene` gives `jigsaw_image`, `jigsaw_lines`, `jigsaw_shapes`
// (outlines `shape_1` … `shape_N`, each with its top-left corner at its own origin, placed at
// the piece's home in the picture's coordinates, which are the page's; an outline's child
// `shape_handle` is cut with it and then held by the piece) and `jigsaw_border`.
//
// Beyond the plain game: every outline found is cut (a gap in the numbers is logged, and the
// win counts the pieces cut, so it cannot become unwinnable); a drag ends at the first release
// anywhere (the input's release notice), the piece first put where the finger left it; a press
// on a piece gliding back catches it; a restart and cleanUp end glides and the win's fades.
// Traces "piece_scattered", "piece_placed", "piece_returned", "game_won" and "game_reset".

#include <memory>
#include <vector>

#include "book/activities/ActivityPage.hpp"
#include "book/activities/Jigsaw_Piece.hpp"
#include "platform/tween/Tweener.hpp"

namespace llyfr::book {

// What the page keeps; read through state().
struct JigsawPageState {
    // The bundle's objects (null where it lacks one).
    std::shared_ptr<DisplayObject> jigsaw_image, jigsaw_lines, jigsaw_border;
    std::shared_ptr<Container> jigsaw_shapes;
    // The pieces, in outline order.
    std::vector<std::shared_ptr<Jigsaw_Piece>> shape_array;
    // The pieces cut; the game is won when that many are placed.
    int shape_amount = 0;
    // Index into shape_array of the piece being dragged; -1 when none.
    int current_shape = -1;
    // Where the drag began, truncated to whole pixels.
    int current_x = 0, current_y = 0;
    // Pieces placed in this game.
    int piece_counter = 0;
    int screen_width = 0, screen_height = 0;
};

class JigsawPage : public ActivityPage, private JigsawPageState {
public:
    using State = JigsawPageState;
    static constexpr const char* TYPE = "JigsawPage";
    static constexpr const char* PROMPT = "jigsaw";
    // Pixels: the strips' width, and the bottom margin of a resting place (at the start, and
    // after a restart in the right strip).
    static constexpr double STRIP = 200;
    static constexpr double RIGHT_STRIP_X = 830;
    static constexpr double START_MARGIN = 200;
    static constexpr double RESET_MARGIN = 150;
    // Pixels a second of the glide back; seconds of the win's fades.
    static constexpr double RETURN_SPEED = 1000;
    static constexpr Seconds WIN_FADE = 2;

    JigsawPage(Platform& platform, PageMode mode, std::shared_ptr<const Timeline> timeline);
    ~JigsawPage() override;
    const char* kind() const override { return TYPE; }

    void init(const PageContext& context) override;
    void cleanUp() override;

    // Cuts and scatters the pieces (once, from init).
    void create_jigsaw();
    // Restart: the picture hidden again and every piece scattered, loose.
    void reset_jigsaw();

    const State& state() const { return *this; }
    bool dragging() const { return current_shape >= 0; }
    Container* image_holder() const { return _image_holder.get(); }
    Container* piece_holder() const { return _piece_holder.get(); }
    // The width and height a piece is scattered and dragged by.
    Point piece_size(const Jigsaw_Piece& piece) const;

private:
    struct Listening {
        ScopedConnection press, release;
        TweenHandle glide;
    };
    void restart() override { reset_jigsaw(); }
    void find_layers();
    std::shared_ptr<Jigsaw_Piece> create_shape(DisplayObject& outline, int index,
                                               const std::shared_ptr<Bitmap>& picture);
    void listen(size_t index);
    void mouse_down(size_t index);
    // The drag ends at `release` (stage coordinates), wherever it is.
    void mouse_up(Point release);
    void start_drag();
    void update_drag();
    void stop_drag();
    void drop_shape();
    void win_level();
    void kill_motion();
    void trace_scattered();
    // Moves a dealt piece in (its resting place with it) until it lies whole on the screen.
    void keep_on_screen(Jigsaw_Piece& piece) const;

    std::shared_ptr<Container> _image_holder, _mask_layer, _piece_holder;
    std::vector<Listening> _listening;
    bool _cleaned = false;
};

}  // namespace llyfr::book
