#pragma once
// The shape puzzle page: loose objects are dragged onto their outlines. An object dropped less
// than SNAP_DISTANCE from its own outline glides into place, turning the shorter way to the
// outline's angle, and lights the next marker of the found row with its picture; one dropped
// elsewhere glides back to where it began. When the last glide into place ends, the
// congratulation window opens (ActivityPage); playing again deals the objects out over each
// other's starting places at random angles.
//
// The bundle lies beneath the page's drawn parts and draws the whole scene. Its `scene` lies at
// the page's origin, unscaled, and holds `object_n` (n from 1; the reference point is what the
// finger holds and what is matched), `fit_n` (where object n belongs, with its angle) and the
// markers `found_1` … `found_6` (frame 1 empty, frame n + 1 object n).
//
// An object is paired with the outline of its own number; one without outline does not move and
// does not count. A drag follows the pointer every tick and ends at the first release anywhere
// (the input's release notice), the object first moved to the release point. Glides are killed
// by a restart, by cleanUp and by a press on an object gliding back, so an old glide never
// counts in a new game. Traces "piece_scattered", "piece_placed", "piece_returned",
// "game_won" and "game_reset".

#include <memory>
#include <vector>

#include "book/activities/ActivityPage.hpp"
#include "platform/core/Geometry.hpp"
#include "platform/tween/Tweener.hpp"

namespace llyfr::book {

// One object of the puzzle and what is kept beside it.
struct ShapePiece {
    std::shared_ptr<DisplayObject> object;
    std::shared_ptr<DisplayObject> fit;
    // Its authored place, never changed: a failed drop glides there.
    double default_x = 0, default_y = 0;
    // Its number minus one; marker frames are shape_num + 2.
    int shape_num = 0;
    bool placed = false;
    ScopedConnection press, release;
    TweenHandle glide;
};

// What the page keeps; read through state().
struct ShapePageState {
    // Paired objects, in number order.
    std::vector<ShapePiece> shape_array;
    // Their authored places, in the same order: the places a restart deals out.
    std::vector<Point> place_vector;
    int shape_amount = 0;
    // Index into shape_array of the object being dragged; -1 when none.
    int current_shape = -1;
    // Where the drag began, truncated to whole pixels.
    int current_x = 0, current_y = 0;
    // Drops onto outlines in this game (the markers) and glides into place ended (the win).
    int found_num = 0;
    int piece_counter = 0;
};

class ShapePage : public ActivityPage, private ShapePageState {
public:
    using State = ShapePageState;
    static constexpr const char* TYPE = "ShapePage";
    static constexpr int MARKERS = 6;
    // Pixels: a drop nearer than this to its outline places the object.
    static constexpr double SNAP_DISTANCE = 100;
    // Glide speeds, pixels a second: into place, and back.
    static constexpr double SNAP_SPEED = 100;
    static constexpr double RETURN_SPEED = 1000;
    static constexpr const char* PROMPT = "jigsaw";
    // The tester's prompt, spoken only on the page of this link; the tester passes no link, so
    // its shape puzzles start silent.
    static constexpr const char* TESTER_PROMPT = "numbers_in_place_sfx";
    static constexpr const char* TESTER_PROMPT_PAGE = "swf/games/puzzle_2";

    ShapePage(Platform& platform, PageMode mode, std::shared_ptr<const Timeline> timeline);
    ~ShapePage() override;
    const char* kind() const override { return TYPE; }

    void init(const PageContext& context) override;
    void cleanUp() override;

    // Builds the puzzle (once, from init).
    void create_game();
    // Restart: the window closed, the markers emptied, the objects dealt out again.
    void reset_jigsaw();
    // A random permutation of 0 … count − 1, from the platform's random source.
    std::vector<int> random_array(int count);

    const State& state() const { return *this; }
    bool dragging() const { return current_shape >= 0; }

private:
    void restart() override { reset_jigsaw(); }
    void listen(size_t index);
    void mouse_down(size_t index);
    // The drag ends at `release` (stage coordinates), wherever it is.
    void mouse_up(Point release);
    void start_drag();
    void update_drag();
    void stop_drag();
    void drop_shape();
    void check_win();
    void win_level();
    Clip* marker(int k) const;
    void trace_scattered();

    Container* _scene = nullptr;
    bool _cleaned = false;
};

}  // namespace llyfr::book
