#pragma once
// The colouring page. The line art lies on top of everything; beneath it the child paints
// with a round brush 20 px wide: the pencil, in one of eighteen colours offered in three
// palettes of six, or the magic tool, which uncovers a finished, coloured version of the
// picture wherever it passes. A restart button clears the painting after a confirmation; the
// save button puts the painting, with its line art, on white into the photo library.
//
// Drawn parts (the library symbol DrawPage): five backdrop children lowest, then the palette
// buttons `pallette_btn_1` … `pallette_btn_18` (frame 2 selected; they become PaletteButtons
// in place), `btn_magic` (frame 2 selected), `btn_more`, `btn_reset`, `btn_save`, `btn_back`
// and `confirm_window` (text fields `congratulation_title`, `congratulation_text`, the plain
// answers `yes_btn` and `no_btn` with their labels `btn_txt`). The page hears every release on
// them itself; no button is switched on as a button, so no press look fights the selection
// frames. The bundle's `scene` gives `draw_image` (the coloured picture) and `draw_lines` (the
// line art), both drawn from their own origin as the screen's top-left corner.
//
// The drawing layer (`drawingHolder`, the page's child at index 5): the paint image, then
// `magicSprite` (`img`, the coloured picture, masked by the magic strokes `canvasMagic`), then
// `allCanvas` (the pencil strokes `canvasColor`), then the line art. A stroke is a polyline
// through the reported pointer positions on the current tool's shape; at its end it is merged
// into a new paint image and the shapes are emptied, so vector content never grows past one
// stroke.
//
// Beyond the plain page: a stroke ends at the first release anywhere (the input's release
// notice), also one a button stops, and a move with no button down never paints; the next
// palette can be asked for again 1.5 s after the last change, counted on the clock, so nothing
// is left to run once the page is gone; cleanUp also ends the pop-ins, the white cover of a
// save and its fade, and a save's answer (the file is still written). Traces "tool_chosen",
// "paint_stroke" and "canvas_cleared" ("photo_saved" and "photo_failed" come from the library).

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "book/activities/ActivityPage.hpp"
#include "book/activities/ColourConstants.hpp"
#include "platform/display/Bitmap.hpp"
#include "platform/display/Shape.hpp"
#include "platform/tween/Tweener.hpp"

namespace llyfr::book {

class PaletteButton;

// What the page keeps; read through state().
struct DrawPageState {
    std::string current_tool;
    // The pencil's colour, 0xRRGGBB.
    uint32_t current_colour = 0;
    // The palette on screen, 0 … 2.
    int current_palette = 0;
    // The palette buttons of each palette (null where the artwork lacks one).
    std::array<std::array<PaletteButton*, ColourConstants::PER_PALETTE>, ColourConstants::PALETTES>
        palette_array{};
    int screen_width = 0, screen_height = 0;
};

class DrawPage : public ActivityPage, private DrawPageState {
public:
    using State = DrawPageState;
    static constexpr const char* TYPE = "DrawPage";
    static constexpr const char* PROMPT = "colour_in";
    // The tester's own prompt.
    static constexpr const char* TESTER_PROMPT = "do_you_want_to_paint_sfx";
    static constexpr const char* CAMERA_SOUND = "camera_sfx";
    static constexpr const char* TOOL_PENCIL = "tool_pencil";
    static constexpr const char* TOOL_MAGIC = "tool_magic";
    static constexpr int palette_amount = ColourConstants::PALETTES;
    // The brush: pixels across; the magic tool's colour (only its shape counts).
    static constexpr double LINE_WIDTH = 20;
    static constexpr uint32_t MAGIC_COLOUR = 0x00FF00;
    // Where the palette on show and the hidden ones stand (pixels).
    static constexpr double PALETTE_Y = 700;
    static constexpr double HIDDEN_Y = 800;
    // Seconds: a pop-in, the wait before the next palette, the white cover's fade.
    static constexpr Seconds POP_IN = 0.5;
    static constexpr Seconds MORE_WAIT = 1.5;
    static constexpr Seconds COVER_FADE = 1;
    // The page's child index of the drawing layer: above the five children of the backdrop.
    static constexpr size_t LAYER_INDEX = 5;

    DrawPage(Platform& platform, PageMode mode, std::shared_ptr<const Timeline> timeline);
    ~DrawPage() override;
    const char* kind() const override { return TYPE; }

    void init(const PageContext& context) override;
    void cleanUp() override;

    const State& state() const { return *this; }
    // Button n (1 … 18), null where the artwork lacks it.
    PaletteButton* palette_button(int n) const;
    // The drawing layer and its parts; valid while the page lives.
    Container& drawingHolder() const { return *_drawingHolder; }
    Bitmap& paint() const { return *_paint; }
    Shape& canvasColor() const { return *_canvasColor; }
    Shape& canvasMagic() const { return *_canvasMagic; }
    bool stroke_open() const { return _stroke_open; }
    bool confirm_open() const;
    bool saving() const { return _save.connected(); }

    // [SECTION] the steps, for tests and benches
    void update_palette(int index = -1);
    void mergeCanvas();

private:
    void restart() override {}
    void setup_palettes();
    void enable_buttons();
    void disable_buttons();
    void intro_buttons();
    void change_palette();
    void change_colour(int n);
    void change_to_magic();
    void remove_button_highlights();
    void setDrawingStyle();
    void build_drawing_layer();
    void mouseDown(Point stage);
    void mouseMove(const PointerEvent& e);
    void mouseUp();
    void clearCanvas();
    void confirmCanvasClear();
    void denyCanvasClear();
    void close_confirm();
    void listen_on_save();
    void save_image();
    void save_complete();
    void save_error(const std::string& reason);
    Shape& tool_shape() const;
    void pop_in(DisplayObject& o, Seconds delay);
    static std::string colour_text(uint32_t rgb);

    std::array<std::shared_ptr<PaletteButton>, ColourConstants::BUTTONS> _palette_buttons;
    std::shared_ptr<Container> _drawingHolder, _magicSprite, _allCanvas;
    std::shared_ptr<Bitmap> _paint, _img, _lines;
    std::shared_ptr<Shape> _canvasMagic, _canvasColor;

    ConnectionSet _buttons;
    ScopedConnection _save_listener;
    ScopedConnection _layer_press;
    ConnectionSet _stroke;
    ConnectionSet _confirm;
    std::vector<TweenHandle> _pop_ins;
    // When btn_more may be heard again (the scheduler's clock).
    Seconds _more_ready_at = 0;
    Connection _save;
    std::shared_ptr<Container> _cover;
    TweenHandle _cover_fade;
    bool _stroke_open = false;
    std::string _stroke_tool;
    int _stroke_points = 0;
    bool _cleaned = false;
};

}  // namespace llyfr::book
