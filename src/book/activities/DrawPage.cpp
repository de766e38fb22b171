/*
 * Runs the drawing page: the child paints with a pencil in one of eighteen colours, or with a
 * magic tool that uncovers a finished picture. A press opens a stroke on the shape of the current
 * tool, moves extend it, and the release merges it into one painting bitmap and empties the
 * shapes. Line art lies above the paint, so strokes never cover it. Clearing swaps in an empty
 * bitmap, after a confirmation if the symbol has that window, and saving takes a snapshot of the
 * whole layer. init must build the palettes before the buttons pop in, and choose a colour before
 * the layer is built.
 */
#include "book/activities/DrawPage.hpp"

#include <algorithm>
#include <cstdio>

#include "book/buttons/PaletteButton.hpp"
#include "book/navigation/LanguageText.hpp"
#include "book/sound/SoundControl.hpp"
#include "platform/bundle/ConvertChild.hpp"
#include "platform/input/PointerEvent.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/system/PhotoLibrary.hpp"
#include "platform/text/TextField.hpp"

namespace llyfr::book {

namespace {
const char* const CONFIRM = "confirm_window";
}

// Window::None keeps the base class from converting any answers, so its yes_btn() and no_btn()
// stay null here. The confirmation window is handled by this class with plain clips.
DrawPage::DrawPage(Platform& platform, PageMode mode, std::shared_ptr<const Timeline> timeline)
    : ActivityPage(platform, std::move(timeline), TYPE, Window::None, mode) {
    current_tool = TOOL_PENCIL;
    if (!this->timeline()) return;
    // The swatches are plain clips of the artwork; they become palette buttons where they lie.
    for (int n = 1; n <= ColourConstants::BUTTONS; ++n)
        _palette_buttons[static_cast<size_t>(n - 1)] =
            convert_child_as<PaletteButton>(*this, "pallette_btn_" + std::to_string(n), TYPE);
}

DrawPage::~DrawPage() = default;

// Buttons count from 1 as in the artwork. 0 and 19 give null, and so does a swatch the symbol
// lacks, so callers test the result.
PaletteButton* DrawPage::palette_button(int n) const {
    return n >= 1 && n <= ColourConstants::BUTTONS ? _palette_buttons[static_cast<size_t>(n - 1)].get()
                                                   : nullptr;
}

// The window's own visibility is the state; there is no separate flag to keep in step.
bool DrawPage::confirm_open() const {
    DisplayObject* w = child_by_name(CONFIRM);
    return w && w->visible();
}

// [SECTION] init

void DrawPage::init(const PageContext& context) {
    keep_context(context);
    // The size is read once. The painting, the magic picture, the saved image and the flash all
    // use these two values, so they keep matching each other.
    screen_width = _platform.stage().stage_width();
    screen_height = _platform.stage().stage_height();

    // The confirmation's texts; hidden until asked for.
    struct Text {
        const char* path;
        const char* key;
    } texts[] = {{"confirm_window.congratulation_title", "confirm_title"},
                 {"confirm_window.congratulation_text", "confirm_text"},
                 {"confirm_window.yes_btn.btn_txt", "yes_btn"},
                 {"confirm_window.no_btn.btn_txt", "no_btn"}};
    // The answers' labels are filled through their full paths, because these clips are not
    // converted to BasicButtons.
    for (auto& t : texts) {
        if (auto* field = find_as<TextField>(t.path))
            field->set_html_text(LanguageText::get(_langXML, t.key), t.key);
        else
            log_once("init", std::string("the symbol has no text field ") + t.path);
    }
    if (DisplayObject* w = child_by_name(CONFIRM))
        w->set_visible(false);
    else
        log_once("init",
                 std::string("the symbol has no ") + CONFIRM + "; the painting is cleared without asking");

    // Must come first: it fills palette_array, which intro_buttons shows, and gives the swatches
    // the colours that palette_colour returns below.
    setup_palettes();
    enable_buttons();
    intro_buttons();
    // The first colour is set directly and not through change_colour, so no "tool_chosen" line is
    // traced for a choice nobody made. Frame 2 is the chosen look of a swatch.
    if (PaletteButton* first = palette_button(1)) {
        if (first->total_frames() >= 2) first->goto_and_stop(2);
        current_colour = first->palette_colour();
    } else {
        current_colour = ColourConstants::PALLETTE_BTN_1;
    }
    sound_control().play_talking_by_name(_mode == PageMode::Tester ? TESTER_PROMPT : PROMPT);
    // Comes after the colour is set, because building the layer ends in setDrawingStyle, which
    // gives the pencil shape current_colour.
    build_drawing_layer();
}

void DrawPage::setup_palettes() {
    for (int n = 1; n <= ColourConstants::BUTTONS; ++n) {
        PaletteButton* b = palette_button(n);
        if (b) b->set_palette_colour(ColourConstants::COLOURS[static_cast<size_t>(n - 1)]);
        // Button 8, for example, goes to palette 7 / 6 = 1, slot 7 % 6 = 1. A missing button is
        // stored as null, so the others keep their slots.
        palette_array[static_cast<size_t>((n - 1) / ColourConstants::PER_PALETTE)]
                     [static_cast<size_t>((n - 1) % ColourConstants::PER_PALETTE)] = b;
    }
}

// Wires every button of this page itself and does not call the base version, which looks for
// reset_button where this symbol has btn_reset.
void DrawPage::enable_buttons() {
    _buttons.disconnect_all();
    auto on_release = [this](DisplayObject* button, std::function<void()> fn) {
        button->set_use_hand_cursor(true);
        _buttons += button->add_event_listener(pointer::UP, [fn = std::move(fn)](Event& e) {
            e.stop_propagation();
            fn();
        });
    };
    struct Wiring {
        const char* name;
        void (DrawPage::*on_release)();
    } wiring[] = {{"btn_back", &DrawPage::back_clicked},
                  {"btn_magic", &DrawPage::change_to_magic},
                  {"btn_more", &DrawPage::change_palette},
                  {"btn_reset", &DrawPage::clearCanvas}};
    for (auto& w : wiring) {
        if (DisplayObject* button = child_by_name(w.name))
            on_release(button, [this, fn = w.on_release] { (this->*fn)(); });
        else
            log_once("enable_buttons", std::string("the symbol has no ") + w.name);
    }
    // `n` is captured by value, so each swatch keeps its own number after the loop has ended.
    for (int n = 1; n <= ColourConstants::BUTTONS; ++n)
        if (PaletteButton* b = palette_button(n)) on_release(b, [this, n] { change_colour(n); });

    // The save button has a connection of its own because save_image turns it off alone while the
    // other buttons go on working.
    DisplayObject* save = child_by_name("btn_save");
    if (!save) {
        log_once("enable_buttons", "the symbol has no btn_save");
    } else if (_platform.photos().accepts_images()) {
        save->set_visible(true);
        listen_on_save();
    } else {
        // No library to save into: the button never shows.
        save->set_visible(false);
        log_once("enable_buttons", "pictures cannot be saved to \"" + _platform.photos().folder() +
                                       "\"; the save button is hidden");
    }
}

void DrawPage::listen_on_save() {
    DisplayObject* save = child_by_name("btn_save");
    if (!save) return;
    save->set_use_hand_cursor(true);
    _save_listener = save->add_event_listener(pointer::UP, [this](Event& e) {
        e.stop_propagation();
        save_image();
    });
}

void DrawPage::disable_buttons() {
    _buttons.disconnect_all();
    _save_listener.disconnect();
}

// The tween runs from scale 0 to the scale the object has, so callers set the scale to 1 first.
// Finished handles are thrown out on each call, which keeps the list short; the rest are kept so
// that cleanUp can stop them.
void DrawPage::pop_in(DisplayObject& o, Seconds delay) {
    auto shared = o.shared_from_this();
    TweenVars v;
    v.scale_x = 0;
    v.scale_y = 0;
    v.from = true;
    v.delay = delay;
    v.ease = Ease::BounceOut;
    std::erase_if(_pop_ins, [](const TweenHandle& t) { return !t.active(); });
    _pop_ins.push_back(_platform.tweens().to(shared, POP_IN, std::move(v)));
}

void DrawPage::intro_buttons() {
    for (const char* name : {"btn_back", "btn_save", "btn_magic", "btn_more", "btn_reset"}) {
        // The number is drawn before the button is looked up, so a missing button does not shift
        // the random values the others get.
        double r = _platform.random().next();
        DisplayObject* o = child_by_name(name);
        if (!o) continue;  // logged with the buttons
        o->set_scale(1);
        // btn_more comes one second later than its own random delay: a draw of 0.4 makes it start
        // after 1.4 s.
        pop_in(*o, std::string_view(name) == "btn_more" ? r + 1 : r);
    }
    // Shows the first palette and also starts the waiting time before btn_more may change it.
    update_palette(0);
}

// [SECTION] palettes, colours and tools

void DrawPage::change_palette() {
    // Asked again too soon after the last change: nothing happens.
    if (_platform.scheduler().now() < _more_ready_at) return;
    update_palette();
}

void DrawPage::update_palette(int index) {
    int next = index;
    // A negative index asks for the palette after the current one and puts the current one away.
    // With three palettes, 2 is followed by (2 + 1) % 3 = 0. An index of 0 or more hides nothing.
    if (index < 0) {
        next = (current_palette + 1) % palette_amount;
        for (PaletteButton* b : palette_array[static_cast<size_t>(current_palette)]) {
            if (!b) continue;
            b->set_visible(false);
            b->set_y(HIDDEN_Y);
        }
    }
    next = std::clamp(next, 0, palette_amount - 1);
    for (PaletteButton* b : palette_array[static_cast<size_t>(next)]) {
        // Drawn even for an empty slot, for the same reason as in intro_buttons.
        double r = _platform.random().next();
        if (!b) continue;
        // Full size has to be restored before pop_in, which takes the current scale as its goal; a
        // scale left small by an earlier tween would otherwise become the final one.
        b->set_scale(1);
        b->set_visible(true);
        b->set_y(PALETTE_Y);
        pop_in(*b, r);
    }
    current_palette = next;
    // btn_more listens again 1.5 s from now (reset_more).
    _more_ready_at = _platform.scheduler().now() + MORE_WAIT;
}

std::string DrawPage::colour_text(uint32_t rgb) {
    // Eight bytes hold "#", six digits and the closing zero exactly. The mask below keeps the
    // value to six digits: 0x006600 gives "#006600", with its leading zeros.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06x", rgb & 0xFFFFFFu);
    return buf;
}

void DrawPage::remove_button_highlights() {
    if (auto* magic = find_as<Clip>("btn_magic")) magic->goto_and_stop(1);
    for (auto& b : _palette_buttons)
        if (b) b->goto_and_stop(1);
}

void DrawPage::change_colour(int n) {
    PaletteButton* b = palette_button(n);
    if (!b) return;
    current_tool = TOOL_PENCIL;
    current_colour = b->palette_colour();
    // Clears every highlight before the new one is set, so only one swatch, or the magic button,
    // looks chosen.
    remove_button_highlights();
    if (b->total_frames() >= 2) b->goto_and_stop(2);
    setDrawingStyle();
    trace("tool_chosen", {{"tool", current_tool}, {"colour", colour_text(current_colour)}});
}

void DrawPage::change_to_magic() {
    // current_colour is left alone, so the trace below still names the last pencil colour even
    // though the magic tool does not paint with it.
    current_tool = TOOL_MAGIC;
    for (auto& b : _palette_buttons)
        if (b) b->goto_and_stop(1);
    if (auto* magic = find_as<Clip>("btn_magic"); magic && magic->total_frames() >= 2)
        magic->goto_and_stop(2);
    setDrawingStyle();
    trace("tool_chosen", {{"tool", current_tool}, {"colour", colour_text(current_colour)}});
}

void DrawPage::setDrawingStyle() {
    // Before the layer is built there is nothing to style. _canvasColor is made after _img and
    // _canvasMagic, so testing it covers all three.
    if (!_canvasColor) return;
    _canvasColor->line_style(LINE_WIDTH, Color::rgb(current_colour), LineCap::Round, LineJoin::Round);
    _canvasMagic->line_style(LINE_WIDTH, Color::rgb(MAGIC_COLOUR), LineCap::Round, LineJoin::Round);
    // The picture shows only where magic strokes lie on the mask.
    _img->set_mask(_canvasMagic);
}

// [SECTION] the drawing layer

void DrawPage::build_drawing_layer() {
    const int W = screen_width, H = screen_height;
    // Each step of this lookup may give null. A bundle without the scene or its parts still gets a
    // layer to paint on, just without the picture or the line art.
    DisplayObject* scene = _asset_swf ? _asset_swf->child_by_name("scene") : nullptr;
    auto* scene_c = scene ? scene->as_container() : nullptr;
    DisplayObject* draw_image = scene_c ? scene_c->child_by_name("draw_image") : nullptr;
    DisplayObject* draw_lines = scene_c ? scene_c->child_by_name("draw_lines") : nullptr;

    _drawingHolder = std::make_shared<Container>();
    _drawingHolder->set_name("drawingHolder");
    // Presses anywhere on it are the layer's, whatever part of it lies there.
    _drawingHolder->set_mouse_children(false);

    // An empty painting the size of the screen: it also takes the presses where nothing shows.
    _paint = std::make_shared<Bitmap>(std::make_shared<Image>(W, H));
    // The order of adding is the order of covering: painting, magic picture, pencil strokes, then
    // line art on top. mergeCanvas draws in the same order, so a release does not change how the
    // strokes overlap.
    _drawingHolder->add_child(_paint);

    _magicSprite = std::make_shared<Container>();
    _magicSprite->set_name("magicSprite");
    auto picture = std::make_shared<Image>(W, H);
    if (draw_image)
        Renderer::draw_into(*picture, *draw_image);
    else
        log_once("init", "the bundle has no scene.draw_image; the magic tool paints nothing");
    _img = std::make_shared<Bitmap>(std::move(picture));
    _img->set_name("img");
    _canvasMagic = std::make_shared<Shape>();
    _canvasMagic->set_name("canvasMagic");
    _magicSprite->add_child(_img);
    // The mask shape sits beside the picture in one container, so both share coordinates and
    // mergeCanvas can draw them together.
    _magicSprite->add_child(_canvasMagic);
    _drawingHolder->add_child(_magicSprite);

    _allCanvas = std::make_shared<Container>();
    _allCanvas->set_name("allCanvas");
    _canvasColor = std::make_shared<Shape>();
    _canvasColor->set_name("canvasColor");
    _allCanvas->add_child(_canvasColor);
    _drawingHolder->add_child(_allCanvas);

    // The line art at its own size, measured from its origin (the screen's corner), so ink
    // that starts away from the corner is not cut at its far edges.
    std::shared_ptr<Image> lines;
    if (draw_lines) {
        // The bounds are in the art's own coordinates. Art from x = 30 to x = 800.4 gives a width
        // of 801, with the 30 empty columns included. The clamp turns a negative edge into 0 and
        // stops at the largest image side.
        Rect b = draw_lines->bounds(draw_lines);
        int w = std::clamp(static_cast<int>(std::ceil(b.right())), 0, Image::MAX_SIDE);
        int h = std::clamp(static_cast<int>(std::ceil(b.bottom())), 0, Image::MAX_SIDE);
        lines = Renderer::snapshot(*draw_lines, w, h, Color::transparent());
    } else {
        log_once("init", "the bundle has no scene.draw_lines; there is no line art");
    }
    _lines = std::make_shared<Bitmap>(std::move(lines));
    _lines->set_name("lines");
    _drawingHolder->add_child(_lines);

    add_child_at(_drawingHolder, LAYER_INDEX);
    setDrawingStyle();
    _layer_press = _drawingHolder->add_event_listener(pointer::DOWN, [this](Event& e) {
        if (auto* p = e.as<PointerEvent>()) mouseDown(p->stage_point());
    });
}

// Both shapes must exist. The callers are reached only through listeners on the finished layer.
Shape& DrawPage::tool_shape() const { return current_tool == TOOL_MAGIC ? *_canvasMagic : *_canvasColor; }

void DrawPage::mouseDown(Point stage) {
    // A second press during a stroke is ignored; the open stroke goes on until a release.
    if (_stroke_open) return;
    auto p = _drawingHolder->global_to_local(stage);
    if (!p) return;
    _stroke_open = true;
    // The tool at the start is remembered for the trace. The count begins at 1 for the press, so a
    // press and two moves report 3 points.
    _stroke_tool = current_tool;
    _stroke_points = 1;
    // A short line, so that a tap alone leaves a round dot.
    Shape& shape = tool_shape();
    // A press at (100, 50) draws from (99, 49) to (100, 50).
    shape.move_to(p->x - 1, p->y - 1);
    shape.line_to(p->x, p->y);
    _stroke += _drawingHolder->add_event_listener(pointer::MOVE, [this](Event& e) {
        if (auto* m = e.as<PointerEvent>()) mouseMove(*m);
    });
    // The stroke ends at the first release, wherever it is and whatever stopped it.
    _stroke += _platform.input().on_pointer_up([this](const PointerEvent&) { mouseUp(); });
}

void DrawPage::mouseMove(const PointerEvent& e) {
    // A move with the button up adds nothing, so a pointer that merely hovers draws no line.
    if (!_stroke_open || !e.button_down()) return;
    auto p = _drawingHolder->global_to_local(e.stage_point());
    if (!p) return;
    tool_shape().line_to(p->x, p->y);
    ++_stroke_points;
}

void DrawPage::mouseUp() {
    if (!_stroke_open) return;
    // The move and release listeners exist only during a stroke and go before the merge, so
    // nothing can add to the shapes while they are emptied.
    _stroke.disconnect_all();
    _stroke_open = false;
    mergeCanvas();
    trace("paint_stroke", {{"tool", _stroke_tool}, {"points", _stroke_points}});
}

void DrawPage::mergeCanvas() {
    // The painting so far, then the picture as the magic strokes show it, then the pencil
    // strokes; each covers what lay there before.
    auto merged = std::make_shared<Image>(*_paint->image());
    // `merged` is a copy of the painting, and a shape without strokes is skipped. The magic sprite
    // is drawn whole, so its mask decides which parts of the picture are added for good.
    if (_canvasMagic->has_drawing()) Renderer::draw_into(*merged, *_magicSprite);
    if (_canvasColor->has_drawing()) Renderer::draw_into(*merged, *_allCanvas);
    merged->touch();
    _paint->set_image(std::move(merged));
    // Emptying a shape drops its line style too.
    _canvasMagic->clear();
    _canvasColor->clear();
    // Without this the next stroke would have no line style, since the tool may stay the same and
    // not set it again.
    setDrawingStyle();
}

// [SECTION] clearing

void DrawPage::clearCanvas() {
    DisplayObject* w = child_by_name(CONFIRM);
    if (!w) {
        confirmCanvasClear();
        return;
    }
    // Pressing reset again while the question is open must not give the answers a second set of
    // listeners.
    _confirm.disconnect_all();
    w->set_visible(true);
    // Plain releases: the answers are not switched on as buttons, so they show no press look.
    for (auto [path, answer] : {std::pair{"confirm_window.yes_btn", &DrawPage::confirmCanvasClear},
                                std::pair{"confirm_window.no_btn", &DrawPage::denyCanvasClear}}) {
        DisplayObject* b = find(path);
        if (!b) {
            log_once("clearCanvas", std::string("the symbol has no ") + path);
            continue;
        }
        // An init-capture: clang before 16 cannot capture a structured binding by name.
        _confirm += b->add_event_listener(pointer::UP, [this, answer = answer](Event& e) {
            e.stop_propagation();
            (this->*answer)();
        });
    }
}

void DrawPage::close_confirm() {
    _confirm.disconnect_all();
    if (DisplayObject* w = child_by_name(CONFIRM)) w->set_visible(false);
}

void DrawPage::confirmCanvasClear() {
    // Also works without the window, when clearCanvas comes straight here: there is then nothing
    // to hide.
    close_confirm();
    // A new empty image replaces the painting. The magic picture and the line art are separate
    // bitmaps, so they survive the clearing.
    _paint->set_image(std::make_shared<Image>(screen_width, screen_height));
    _canvasColor->clear();
    _canvasMagic->clear();
    setDrawingStyle();
    trace("canvas_cleared", {});
}

void DrawPage::denyCanvasClear() { close_confirm(); }

// [SECTION] saving

void DrawPage::save_image() {
    DisplayObject* save = child_by_name("btn_save");
    if (save) save->set_alpha(0.5);
    // With the listener gone, a second press cannot start another save while this one runs.
    // save_complete brings it back.
    _save_listener.disconnect();
    // The painting, any open stroke and the line art, on white: neither backdrop nor buttons.
    auto picture = Renderer::snapshot(*_drawingHolder, screen_width, screen_height, Color::white());
    _save = _platform.photos().save(std::move(picture), [this](const Result<std::string>& r) {
        // The answer has come, so the connection is let go before either outcome is handled.
        _save = {};
        if (r.ok())
            save_complete();
        else
            save_error(r.error());
    });
}

void DrawPage::save_complete() {
    // A white flash over everything on screen, fading out as the shutter sounds.
    _cover = std::make_shared<Container>();
    _cover->set_name("save_flash");
    auto white = std::make_shared<Shape>();
    white->begin_fill(Color::white());
    white->draw_rect(0, 0, screen_width, screen_height);
    white->end_fill();
    _cover->add_child(white);
    // It does not stop the painting under it.
    _cover->set_mouse_enabled(false);
    _cover->set_mouse_children(false);
    // The flash hangs on the stage and not on the page, so removing the page would not take it
    // away; cleanUp does that if the fade is cut short.
    _platform.stage().add_child(_cover);
    sound_control().play_sound_by_name(CAMERA_SOUND);
    TweenVars fade;
    fade.alpha = 0;
    // The flash is removed at the end of the fade, not just left transparent.
    fade.on_complete = [this] {
        if (_cover) _cover->remove_from_parent();
        _cover.reset();
    };
    _cover_fade = _platform.tweens().to(_cover, COVER_FADE, std::move(fade));
    if (DisplayObject* save = child_by_name("btn_save")) save->set_alpha(1);
    // Undoes what save_image did: the button is bright again and takes the next press.
    listen_on_save();
}

void DrawPage::save_error(const std::string& reason) {
    // For the developer only; the button stays dimmed and deaf while the page lasts.
    log_line(std::string(TYPE) + ": [save_error] the picture was not saved: " + reason);
}

// [SECTION] leaving

void DrawPage::cleanUp() {
    // Leaving may be asked for more than once; only the first call does the work.
    if (_cleaned) return;
    _cleaned = true;
    // This class's own listeners go here, the shared ones in the next call. Both are needed, as
    // neither drops the other's.
    disable_buttons();
    clean_up_activity();
    _layer_press.disconnect();
    _stroke.disconnect_all();
    _stroke_open = false;
    _confirm.disconnect_all();
    for (auto& t : _pop_ins) t.kill();
    _pop_ins.clear();
    // The fade is stopped first, then the flash is taken down by hand, because its on_complete
    // cannot be counted on any more.
    _cover_fade.kill();
    if (_cover) _cover->remove_from_parent();
    _cover.reset();
    // A save under way still writes its file; its answer reaches nothing.
    _save.disconnect();
}

}  // namespace llyfr::book
