/*
 * Pairs the loose objects of the scene with their outlines, lets the pointer drag one at a time
 * and judges each drop. Control runs from a press through mouse_down, update_drag and mouse_up to
 * drop_shape, which starts a glide; a glide into place ends in check_win. The drag steps share
 * current_shape: update_drag and mouse_up do nothing while it is -1. init has to come before a
 * restart, because reset_jigsaw reuses the pairs and places that create_game stored.
 */
#include "book/activities/ShapePage.hpp"

#include <cmath>

#include "book/sound/SoundControl.hpp"
#include "platform/input/PointerEvent.hpp"

namespace llyfr::book {

ShapePage::ShapePage(Platform& platform, PageMode mode, std::shared_ptr<const Timeline> timeline)
    : ActivityPage(platform, std::move(timeline), TYPE, Window::Congratulation, mode) {}

ShapePage::~ShapePage() = default;

void ShapePage::init(const PageContext& context) {
    keep_context(context);
    fill_window_texts();
    create_game();
    enable_buttons();
    if (_mode == PageMode::App)
        sound_control().play_talking_by_name(PROMPT);
    else if (context.page_link == TESTER_PROMPT_PAGE)
        sound_control().play_talking_by_name(TESTER_PROMPT);
}

// [SECTION] building and restarting

void ShapePage::create_game() {
    // Beneath the page's buttons and window: the bundle draws the whole scene.
    if (_asset_swf) add_child_at(_asset_swf, 0);
    close_congratulation();
    DisplayObject* s = _asset_swf ? _asset_swf->child_by_name("scene") : nullptr;
    _scene = s ? s->as_container() : nullptr;
    if (!_scene) {
        log_once("create_game", "the bundle has no scene; there is nothing to drag");
        return;
    }
    size_t count = _scene->num_children();
    // The child count bounds the numbers tried, and gaps are skipped. With three objects, three
    // outlines and six markers, i runs to 12 and finds nothing from 4 on.
    for (size_t i = 1; i <= count; ++i) {
        std::string n = std::to_string(i);
        auto object = _scene->shared_child(_scene->child_by_name("object_" + n));
        if (!object) continue;
        // Paired by number: an outline missing from the run of numbers must not shift the rest.
        auto fit = _scene->shared_child(_scene->child_by_name("fit_" + n));
        if (!fit) {
            log_once("create_game", "object_" + n + " has no outline fit_" + n + "; it stays where it is");
            continue;
        }
        ShapePiece piece;
        piece.object = object;
        piece.fit = fit;
        piece.default_x = object->x();
        piece.default_y = object->y();
        piece.shape_num = static_cast<int>(i) - 1;
        shape_array.push_back(std::move(piece));
        place_vector.push_back({object->x(), object->y()});
        // Handed over as an index: a later push_back may move the pieces, which would leave a
        // pointer or reference dangling.
        listen(shape_array.size() - 1);
    }
    shape_amount = static_cast<int>(shape_array.size());
    if (shape_amount > MARKERS)
        log_once("create_game", std::to_string(shape_amount) + " objects: past the sixth, no marker lights");
    for (int k = 1; k <= MARKERS; ++k) {
        if (Clip* m = marker(k))
            m->goto_and_stop(1);
        else if (k <= shape_amount)
            log_once("create_game", "the scene has no marker found_" + std::to_string(k));
    }
    trace_scattered();
}

void ShapePage::reset_jigsaw() {
    close_congratulation();
    for (int k = 1; k <= MARKERS; ++k)
        if (Clip* m = marker(k)) m->goto_and_stop(1);
    piece_counter = 0;
    found_num = 0;
    // A drag still under way is abandoned without being judged, so it cannot place an object in
    // the new game.
    stop_drag();
    // shape_amount equals the size of both arrays, so p[i] is a valid index and each place is
    // dealt once. With p = 2, 0, 1 the first object lies where the third was authored.
    std::vector<int> p = random_array(shape_amount);
    for (size_t i = 0; i < shape_array.size(); ++i) {
        ShapePiece& piece = shape_array[i];
        // Killed before the object is moved, or the running glide would pull it away from its new
        // place.
        piece.glide.kill();
        Point place = place_vector[static_cast<size_t>(p[i])];
        piece.object->set_position(place.x, place.y);
        piece.object->set_rotation(_platform.random().next() * 360);
        piece.placed = false;
        // Placed objects lost their listeners in drop_shape and need them again.
        listen(i);
    }
    trace("game_reset", {{"type", TYPE}});
    trace_scattered();
}

// Draws without replacement: each pick leaves the list, so no number repeats. For count 3 and
// draws 0.5, 0.9 and 0.2, index 1 takes 1, index 1 of the remaining 0, 2 takes 2, and 0 is left,
// giving 1, 2, 0.
std::vector<int> ShapePage::random_array(int count) {
    std::vector<int> left;
    for (int i = 0; i < count; ++i) left.push_back(i);
    std::vector<int> p;
    for (int i = 0; i < count; ++i) {
        auto at =
            static_cast<size_t>(std::floor(_platform.random().next() * static_cast<double>(left.size())));
        // A draw of exactly 1 would index one past the end. The list still holds a number here, so
        // size() - 1 cannot wrap.
        at = std::min(at, left.size() - 1);
        p.push_back(left[at]);
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return p;
}

void ShapePage::listen(size_t index) {
    ShapePiece& piece = shape_array[index];
    piece.press =
        piece.object->add_event_listener(pointer::DOWN, [this, index](Event&) { mouse_down(index); });
    piece.release = piece.object->add_event_listener(pointer::UP, [this](Event& e) {
        if (auto* p = e.as<PointerEvent>()) mouse_up(p->stage_point());
    });
}

// [SECTION] dragging

void ShapePage::mouse_down(size_t index) {
    if (dragging()) return;
    ShapePiece& piece = shape_array[index];
    // Caught on its way back: the finger has it now.
    piece.glide.kill();
    current_x = static_cast<int>(piece.object->x());
    current_y = static_cast<int>(piece.object->y());
    current_shape = static_cast<int>(index);
    start_drag();
    _scene->raise_to_top(piece.object.get());
}

void ShapePage::start_drag() {
    follow_drag([this] { update_drag(); }, [this](Point release) { mouse_up(release); });
}

void ShapePage::update_drag() {
    if (!dragging()) return;
    DisplayObject& object = *shape_array[static_cast<size_t>(current_shape)].object;
    if (auto p = _scene->global_to_local(_platform.input().pointer_position()))
        object.set_position(p->x, p->y);
}

void ShapePage::stop_drag() {
    stop_following_drag();
    current_shape = -1;
}

void ShapePage::mouse_up(Point release) {
    // One release can arrive twice, from the object's own listener and from the drag follower; the
    // second finds no drag and is ignored.
    if (!dragging()) return;
    // Judged where the finger left it, not where the last tick put it.
    DisplayObject& object = *shape_array[static_cast<size_t>(current_shape)].object;
    if (auto p = _scene->global_to_local(release)) object.set_position(p->x, p->y);
    drop_shape();
}

void ShapePage::drop_shape() {
    // Copied first, because stop_drag resets current_shape to -1.
    auto index = static_cast<size_t>(current_shape);
    stop_drag();
    ShapePiece& piece = shape_array[index];
    DisplayObject& object = *piece.object;
    const int number = piece.shape_num + 1;
    double d = std::hypot(object.x() - piece.fit->x(), object.y() - piece.fit->y());
    TweenVars glide;
    glide.ease = Ease::Linear;
    glide.short_rotation = true;
    // An object at (130, 140) with its outline at (100, 100) is 50 away, so it glides in over 50 /
    // 100 = 0.5 seconds; at exactly 100 it goes back.
    if (d < SNAP_DISTANCE) {
        piece.placed = true;
        // Without listeners a placed object cannot be picked up again, even during its glide, so
        // it is counted once.
        piece.press.disconnect();
        piece.release.disconnect();
        glide.x = piece.fit->x();
        glide.y = piece.fit->y();
        glide.rotation = piece.fit->rotation();
        glide.on_complete = [this] { check_win(); };
        piece.glide = _platform.tweens().to(piece.object, d / SNAP_SPEED, std::move(glide));
        found_num++;
        // The marker follows the order of finds, its frame the object: object 3 placed first has
        // shape_num 2 and sends found_1 to frame 4.
        if (found_num <= MARKERS)
            if (Clip* m = marker(found_num)) m->goto_and_stop(piece.shape_num + 2);
        trace("piece_placed", {{"piece", number}, {"placed", found_num}});
    } else {
        double e = std::hypot(object.x() - current_x, object.y() - current_y);
        glide.x = piece.default_x;
        glide.y = piece.default_y;
        piece.glide = _platform.tweens().to(piece.object, e / RETURN_SPEED, std::move(glide));
        trace("piece_returned", {{"piece", number}});
    }
}

void ShapePage::check_win() {
    // Several glides may run at once; counting their ends, in whatever order, keeps the window
    // from opening while an object is still moving.
    piece_counter++;
    if (piece_counter == shape_amount) win_level();
}

void ShapePage::win_level() { show_congratulation(); }

// [SECTION] parts and traces

Clip* ShapePage::marker(int k) const {
    return _scene ? dynamic_cast<Clip*>(_scene->child_by_name("found_" + std::to_string(k))) : nullptr;
}

void ShapePage::trace_scattered() {
    if (!_platform.trace().enabled()) return;
    // In stage coordinates, where a finger would press.
    for (const ShapePiece& piece : shape_array) {
        Rect b = piece.object->bounds();
        Point at = _scene->local_to_global({piece.object->x(), piece.object->y()});
        Point home = _scene->local_to_global({piece.fit->x(), piece.fit->y()});
        trace_scattered_piece(piece.shape_num + 1, at, {b.width, b.height}, home);
    }
}

void ShapePage::cleanUp() {
    if (_cleaned) return;
    _cleaned = true;
    stop_drag();
    // Listeners and glides call back into this page, so none may outlive it.
    for (ShapePiece& piece : shape_array) {
        piece.press.disconnect();
        piece.release.disconnect();
        piece.glide.kill();
    }
    clean_up_activity();
}

}  // namespace llyfr::book
