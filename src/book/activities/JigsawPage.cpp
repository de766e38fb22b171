/*
 * Cuts a picture into pieces along the bundle's outlines and runs the drag-and-drop game on them.
 * init reads the screen size, then create_jigsaw finds the layers, cuts the outlines through
 * create_shape, deals the pieces into the two strips and starts listening. A press stores the
 * piece's index in current_shape, which names the piece in hand until stop_drag puts it back to
 * -1. shape_array and _listening share their indices and must grow together. drop_shape counts the
 * placed pieces and calls win_level when they reach shape_amount; reset_jigsaw and cleanUp both
 * end the drag, the glides and the fades.
 */
#include "book/activities/JigsawPage.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "book/sound/SoundControl.hpp"
#include "platform/input/PointerEvent.hpp"
#include "platform/render/Renderer.hpp"

namespace llyfr::book {

namespace {

// The number of an outline's name ("shape_12" → 12); nothing for other names.
std::optional<int> outline_number(std::string_view name) {
    constexpr std::string_view prefix = "shape_";
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return std::nullopt;
    std::string_view digits = name.substr(prefix.size());
    int n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // The whole rest of the name must be one number from 1 up: "shape_12" gives 12, while
    // "shape_handle", "shape_3b", "shape_0", "shape_-2" and a number too large for an int give
    // nothing.
    if (ec != std::errc() || end != digits.data() + digits.size() || n < 1) return std::nullopt;
    return n;
}

}  // namespace

JigsawPage::JigsawPage(Platform& platform, PageMode mode, std::shared_ptr<const Timeline> timeline)
    : ActivityPage(platform, std::move(timeline), TYPE, Window::None, mode) {}

JigsawPage::~JigsawPage() = default;

void JigsawPage::init(const PageContext& context) {
    keep_context(context);
    // Read before create_jigsaw, because dealing the pieces depends on both sizes.
    screen_width = _platform.stage().stage_width();
    screen_height = _platform.stage().stage_height();
    create_jigsaw();
    enable_buttons();
    // The tester's jigsaw starts silent.
    if (_mode == PageMode::App) sound_control().play_talking_by_name(PROMPT);
}

// [SECTION] building

void JigsawPage::find_layers() {
    auto* holder = dynamic_cast<Container*>(child_by_name("puzzle_holder"));
    if (!holder) {
        // The game still runs, on layers of its own above the page's drawing.
        log_once("create_jigsaw", "the symbol has no puzzle_holder; the board lies on the page itself");
        auto made = std::make_shared<Container>();
        made->set_name("puzzle_holder");
        add_child(made);
        holder = made.get();
    }
    // Each pair carries the address of a member, so the loop fills the three fields themselves. A
    // child of the right name that is not a Container casts to null and gets a new layer as well.
    // The rest of the page uses the layers without a null check, so none may be left empty.
    for (auto [name, layer] :
         {std::pair{"image_holder", &_image_holder}, std::pair{"mask_layer", &_mask_layer},
          std::pair{"piece_holder", &_piece_holder}}) {
        *layer = std::dynamic_pointer_cast<Container>(holder->shared_child(holder->child_by_name(name)));
        if (*layer) continue;
        log_once("create_jigsaw", std::string("puzzle_holder has no layer ") + name + "; one is made for it");
        *layer = std::make_shared<Container>();
        (*layer)->set_name(name);
        holder->add_child(*layer);
    }
}

void JigsawPage::create_jigsaw() {
    find_layers();
    Container* scene = nullptr;
    if (_asset_swf)
        if (DisplayObject* s = _asset_swf->child_by_name("scene")) scene = s->as_container();
    auto take = [&](const char* name, const char* without) -> std::shared_ptr<DisplayObject> {
        auto o = scene ? scene->shared_child(scene->child_by_name(name)) : nullptr;
        if (!o) log_once("create_jigsaw", std::string("the bundle has no scene.") + name + "; " + without);
        return o;
    };
    jigsaw_image = take("jigsaw_image", "there is no picture to cut");
    jigsaw_lines = take("jigsaw_lines", "the board shows no cut lines");
    jigsaw_shapes = std::dynamic_pointer_cast<Container>(take("jigsaw_shapes", "there are no pieces"));
    jigsaw_border = take("jigsaw_border", "the finished picture has no frame");

    if (jigsaw_image) _image_holder->add_child(jigsaw_image);
    if (jigsaw_lines) _image_holder->add_child(jigsaw_lines);

    if (jigsaw_image && jigsaw_shapes) {
        // The picture is drawn once, in its own coordinates, which are the page's; every piece
        // is cut from that drawing.
        Rect b = jigsaw_image->bounds(jigsaw_image.get());
        // Rounded outwards so that no partly covered edge pixel is lost: bounds from -0.5 to 100.2
        // give left -1 and w = 101 + 1 = 102.
        double left = std::floor(b.x), top = std::floor(b.y);
        int w = static_cast<int>(std::ceil(b.right()) - left),
            h = static_cast<int>(std::ceil(b.bottom()) - top);
        if (w > Image::MAX_SIDE || h > Image::MAX_SIDE)
            log_once("create_jigsaw", "jigsaw_image is " + std::to_string(w) + " x " + std::to_string(h) +
                                          " px; pieces are cut from its first " +
                                          std::to_string(Image::MAX_SIDE) + " px a side");
        auto drawn =
            std::make_shared<Image>(std::clamp(w, 0, Image::MAX_SIDE), std::clamp(h, 0, Image::MAX_SIDE));
        Renderer::draw_into(*drawn, *jigsaw_image, Matrix::translation(-left, -top));
        // This bitmap serves only as the source of the cuts. Its position carries the rounded
        // offset to create_shape, which needs it to find an outline's place in the pixels.
        auto picture = std::make_shared<Bitmap>(std::move(drawn));
        picture->set_position(left, top);

        // Sorted by number, not by child order or by text, so shape_2 comes before shape_10. When
        // two names give the same number, as shape_2 and shape_02 do, emplace keeps the first and
        // the second is not cut.
        std::map<int, DisplayObject*> outlines;
        for (auto& child : jigsaw_shapes->children()) {
            if (auto n = outline_number(child->name()))
                outlines.emplace(*n, child.get());
            else
                log_once("create_jigsaw",
                         "jigsaw_shapes holds \"" + child->name() + "\", which is no outline");
        }
        int expect = 1;
        for (auto& [n, outline] : outlines) {
            // With shape_1, shape_2 and shape_5, the third pass finds 5 where 3 was expected, logs
            // shape_3 alone and goes on to expect 6.
            if (n != expect)
                log_once("create_jigsaw", "jigsaw_shapes has no shape_" + std::to_string(expect) +
                                              "; the outlines after the gap are cut all the same");
            expect = n + 1;
            if (auto piece = create_shape(*outline, n - 1, picture)) {
                // An outline that yields no piece adds to neither list, so an index here can
                // differ from the piece's own number: if shape_2 is missing, shape_3 sits at index
                // 1 with number 2.
                shape_array.push_back(piece);
                _listening.emplace_back();
            }
        }
    }
    shape_amount = static_cast<int>(shape_array.size());

    const double H = screen_height;
    auto& r = _platform.random();
    for (size_t i = 0; i < shape_array.size(); ++i) {
        Jigsaw_Piece& piece = *shape_array[i];
        _piece_holder->add_child(shape_array[i]);
        Point size = piece_size(piece);
        // With H 768 and a piece 120 wide and 100 high, y falls between 0 and 468, and x between 0
        // and 80 on the left or 830 and 910 on the right. A piece 260 wide turns the left range
        // into -60 to 0, which keep_on_screen then corrects.
        piece.rest_at_y(r.next() * (H - size.y - START_MARGIN));
        if (r.next() < 0.5)
            piece.rest_at_x(r.next() * (STRIP - size.x));
        else
            piece.rest_at_x(r.next() * (STRIP - size.x) + RIGHT_STRIP_X);
        keep_on_screen(piece);
        listen(i);
    }
    // Hidden only once the pieces are cut from it; win_level shows it again.
    if (jigsaw_image) jigsaw_image->set_visible(false);
    trace_scattered();
}

// Shifts the picture so that the outline's home lands on the cut's top-left pixel: with the
// picture's left edge at -1 and a home at 120, the shift is -121. The outline ends up hidden
// whether or not it yields a piece, and null tells the caller to skip it.
std::shared_ptr<Jigsaw_Piece> JigsawPage::create_shape(DisplayObject& outline, int index,
                                                       const std::shared_ptr<Bitmap>& picture) {
    // Home and size lose their fractions: an outline at 120.7 has its home at 120, and bounds
    // ending at 85.6 give w = 85. The size runs from the outline's origin to its right and bottom
    // edges, so nothing left of or above the origin counts.
    const int hx = static_cast<int>(outline.x()), hy = static_cast<int>(outline.y());
    Rect b = outline.bounds(&outline);
    const int w = static_cast<int>(b.right()), h = static_cast<int>(b.bottom());
    const std::string name = outline.name();
    if (w < 1 || h < 1) {
        log_once("create_shape", name + " draws nothing; it makes no piece");
        outline.set_visible(false);
        return nullptr;
    }
    // The picture under the outline at its home, shaped like the outline (and its handle).
    auto image = Renderer::cut_out(*picture, Matrix::translation(picture->x() - hx, picture->y() - hy),
                                   outline, {}, w, h);
    auto piece = std::make_shared<Jigsaw_Piece>(std::move(image));
    piece->set_name("piece_" + std::to_string(index + 1));
    piece->setX(hx);
    piece->setY(hy);
    piece->set_num(index);
    if (auto* c = outline.as_container()) {
        if (auto handle = c->shared_child(c->child_by_name("shape_handle"))) {
            // Seen and grabbed with the piece, where it lay on the outline.
            piece->add_child(handle);
        }
    }
    outline.set_visible(false);
    return piece;
}

void JigsawPage::keep_on_screen(Jigsaw_Piece& piece) const {
    // The strips are 200 px at each edge, but a piece with its tabs is often wider, and the
    // right strip runs past a 1024 px screen: such a piece moves in until it lies whole on the
    // screen, where a finger can take it anywhere. A piece that fits is left where it was dealt.
    const auto top_left = _piece_holder->global_to_local({0, 0});
    const auto bottom_right = _piece_holder->global_to_local({double(screen_width), double(screen_height)});
    // If either corner cannot be mapped into the layer, the piece stays where it was dealt.
    if (!top_left || !bottom_right) return;
    const Rect b = piece.bounds(&piece);
    const double sx = std::abs(piece.scale_x()), sy = std::abs(piece.scale_y());
    auto inside = [](double at, double offset, double extent, double lo, double hi) {
        // Left or top edge first: a piece larger than the screen shows its start.
        return std::max(std::min(at, hi - offset - extent), lo - offset);
    };
    // On a screen 1024 wide, a piece 260 wide dealt at 820 moves to 1024 - 260 = 764, and one
    // dealt at -60 moves to 0.
    const double x = inside(piece.x(), b.x * sx, b.width * sx, top_left->x, bottom_right->x);
    const double y = inside(piece.y(), b.y * sy, b.height * sy, top_left->y, bottom_right->y);
    if (x != piece.x()) piece.rest_at_x(x);
    if (y != piece.y()) piece.rest_at_y(y);
}

Point JigsawPage::piece_size(const Jigsaw_Piece& piece) const {
    // In its own coordinates: measured where it lies, a fractional place would blur the size.
    Rect b = piece.bounds(&piece);
    return {b.width * std::abs(piece.scale_x()), b.height * std::abs(piece.scale_y())};
}

// The press is bound to this index, so shape_array must keep its order while pieces listen. The
// release is not: mouse_up takes the piece from current_shape. If one release arrives both here
// and through follow_drag, the second call finds no drag and returns.
void JigsawPage::listen(size_t index) {
    Listening& l = _listening[index];
    Jigsaw_Piece& piece = *shape_array[index];
    l.press = piece.add_event_listener(pointer::DOWN, [this, index](Event&) { mouse_down(index); });
    l.release = piece.add_event_listener(pointer::UP, [this](Event& e) {
        if (auto* p = e.as<PointerEvent>()) mouse_up(p->stage_point());
    });
}

// [SECTION] dragging

void JigsawPage::mouse_down(size_t index) {
    Jigsaw_Piece& piece = *shape_array[index];
    if (dragging() || !piece.state().active) return;
    // Caught on its way back: the finger has it now.
    _listening[index].glide.kill();
    // Taken after the glide is stopped; drop_shape measures the length of the way back from this
    // point.
    current_x = static_cast<int>(piece.x());
    current_y = static_cast<int>(piece.y());
    // Set before start_drag, since update_drag and mouse_up do nothing while it is -1.
    current_shape = static_cast<int>(index);
    start_drag();
    _piece_holder->raise_to_top(&piece);
    piece.set_dragged(true);
}

void JigsawPage::start_drag() {
    follow_drag([this] { update_drag(); }, [this](Point release) { mouse_up(release); });
}

void JigsawPage::update_drag() {
    if (!dragging()) return;
    Jigsaw_Piece& piece = *shape_array[static_cast<size_t>(current_shape)];
    // The middle of the piece follows the finger.
    Point size = piece_size(piece);
    // A piece of 120 by 80 under a pointer at 500, 300 is put at 440, 260. If the pointer cannot
    // be mapped into the layer, the piece stays where it is.
    if (auto p = _piece_holder->global_to_local(_platform.input().pointer_position()))
        piece.set_position(p->x - size.x / 2, p->y - size.y / 2);
}

// Also called when no drag may be running, by reset_jigsaw and cleanUp.
void JigsawPage::stop_drag() {
    stop_following_drag();
    current_shape = -1;
}

void JigsawPage::mouse_up(Point release) {
    if (!dragging()) return;
    // Judged where the finger left it, not where the last tick put it.
    Jigsaw_Piece& piece = *shape_array[static_cast<size_t>(current_shape)];
    Point size = piece_size(piece);
    if (auto p = _piece_holder->global_to_local(release))
        piece.set_position(p->x - size.x / 2, p->y - size.y / 2);
    drop_shape();
}

void JigsawPage::drop_shape() {
    // Copied first, because stop_drag sets current_shape to -1.
    auto index = static_cast<size_t>(current_shape);
    stop_drag();
    const auto& shared = shape_array[index];
    Jigsaw_Piece& piece = *shared;
    const int number = piece.get_num() + 1;
    if (piece.check_position()) {
        _listening[index].press.disconnect();
        _listening[index].release.disconnect();
        piece_counter++;
        // Beneath the loose pieces.
        _piece_holder->set_child_index(&piece, 0);
        trace("piece_placed", {{"piece", number}, {"placed", piece_counter}});
        // Reached only after a successful drop, so a board without pieces is never won.
        if (piece_counter == shape_amount) win_level();
        return;
    }
    // The time comes from the distance between the drop and the place where the drag began, the
    // target from the resting place: 300 px across and 400 down make 500 px, so the glide lasts
    // 500 / 1000 = 0.5 s. The handle is kept so that a new press can stop it.
    double e = std::hypot(piece.x() - current_x, piece.y() - current_y);
    TweenVars glide;
    glide.ease = Ease::Linear;
    glide.x = piece.state().default_x;
    glide.y = piece.state().default_y;
    _listening[index].glide = _platform.tweens().to(shared, e / RETURN_SPEED, std::move(glide));
    trace("piece_returned", {{"piece", number}});
}

// [SECTION] the win and the restart

void JigsawPage::win_level() {
    // The handles of these tweens are not kept, so kill_motion ends them through the objects they
    // move.
    auto fade = [this](const std::shared_ptr<DisplayObject>& o, double to) {
        TweenVars v;
        v.alpha = to;
        _platform.tweens().to(o, WIN_FADE, std::move(v));
    };
    if (jigsaw_image) {
        jigsaw_image->set_position(0, 0);
        // Made transparent before it is shown, so the fade starts from nothing whatever alpha the
        // picture had.
        jigsaw_image->set_alpha(0);
        jigsaw_image->set_visible(true);
        fade(jigsaw_image, 1);
    }
    if (jigsaw_lines) fade(jigsaw_lines, 0);
    if (jigsaw_border) {
        // create_jigsaw leaves the border out of the layer; it joins the picture and the lines
        // only here.
        _image_holder->add_child(jigsaw_border);
        jigsaw_border->set_visible(true);
    }
    for (auto& piece : shape_array) fade(piece, 0);
    sound_control().play_sound_by_name(WIN_SOUND);
    trace("game_won", {{"type", TYPE}});
}

void JigsawPage::kill_motion() {
    auto& tweens = _platform.tweens();
    // The border is missing from this list because it is switched on and off, not faded.
    for (const auto* o : {jigsaw_image.get(), jigsaw_lines.get()})
        if (o) tweens.kill_tweens_of(o);
    for (size_t i = 0; i < shape_array.size(); ++i) {
        _listening[i].glide.kill();
        tweens.kill_tweens_of(shape_array[i].get());
    }
}

void JigsawPage::reset_jigsaw() {
    // A restart during the win's fades must not leave pieces or lines fading away.
    kill_motion();
    stop_drag();
    if (jigsaw_image) {
        jigsaw_image->set_visible(false);
        jigsaw_image->set_alpha(0);
    }
    if (jigsaw_border) jigsaw_border->set_visible(false);
    if (jigsaw_lines) jigsaw_lines->set_alpha(1);
    piece_counter = 0;

    const double H = screen_height;
    auto& r = _platform.random();
    for (size_t i = 0; i < shape_array.size(); ++i) {
        Jigsaw_Piece& piece = *shape_array[i];
        Point size = piece_size(piece);
        piece.set_alpha(1);
        // The right strip comes first as the default; then about half of the pieces get a left x
        // in its place, and the others a new y. With H 768 and a piece 100 high, that y falls
        // between 0 and 518.
        piece.rest_at_x(r.next() * (STRIP - size.x) + RIGHT_STRIP_X);
        if (r.next() < 0.5)
            piece.rest_at_x(r.next() * (STRIP - size.x));  // the left strip keeps the height it has
        else
            piece.rest_at_y(r.next() * (H - size.y - RESET_MARGIN));
        keep_on_screen(piece);
        // A piece placed in the last game lost its active flag and its listeners when it snapped
        // home. Both must come back, or it could not be picked up again.
        piece.set_loose();
        listen(i);
    }
    trace("game_reset", {{"type", TYPE}});
    trace_scattered();
}

void JigsawPage::trace_scattered() {
    if (!_platform.trace().enabled()) return;
    for (const auto& piece : shape_array) {
        // The trace gets stage coordinates, while positions and homes are kept in the layer's own.
        Point at = _piece_holder->local_to_global({piece->x(), piece->y()});
        Point home =
            _piece_holder->local_to_global({double(piece->state().theX), double(piece->state().theY)});
        trace_scattered_piece(piece->get_num() + 1, at, piece_size(*piece), home);
    }
}

void JigsawPage::cleanUp() {
    if (_cleaned) return;
    _cleaned = true;
    stop_drag();
    kill_motion();
    // The pieces stay in shape_array, so their listeners are ended here; otherwise a press could
    // start a drag on a page already cleaned up.
    for (Listening& l : _listening) {
        l.press.disconnect();
        l.release.disconnect();
    }
    clean_up_activity();
}

}  // namespace llyfr::book
