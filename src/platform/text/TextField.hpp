#pragma once
// A box of text: plain or in a small HTML subset (see HtmlText.hpp), drawn with Pango in the
// default faces (Andika, then DejaVu Sans). The box has a fixed size; the text starts GUTTER
// pixels inside it and what does not fit is clipped.
//
// Characters are counted in Unicode code points of the plain text (`text()`), in which every
// line break is one "\n" ("\r\n" and "\r" in given text become "\n"). char_boundaries answers
// for the same indices as the drawn layout, so marks put behind a range of characters fall on
// those characters.
//
// An input field (`set_input(true)`) takes the focus when tapped, shows a caret while it has
// it, and edits its text from the key_down and text_input events that reach it; every edit
// raises CHANGE (a bubbling event). Text set by code raises nothing.
//
// Setting text and format touches no font; layout, measuring and drawing use the fonts shared
// by all fields and belong on the main thread.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/DisplayObject.hpp"
#include "platform/log/Log.hpp"
#include "platform/text/HtmlText.hpp"
#include "platform/text/TextFormat.hpp"

namespace llyfr {

class TextLayout;

class TextField : public DisplayObject {
public:
    // Raised after each edit typed into an input field.
    static constexpr const char* CHANGE = "change";
    // Pixels between the box's edge and the text, on every side.
    static constexpr double GUTTER = 2;

    TextField();
    ~TextField() override;
    const char* kind() const override { return "TextField"; }
    bool is_interactive() const override { return true; }

    // [SECTION] text
    // A field holds at most this many characters of plain text; longer text is cut at the last
    // grapheme boundary before it, with one log line naming `where` (the file and line the
    // text comes from, when the caller knows them) and the field.
    static constexpr size_t MAX_CHARS = 65536;

    const std::string& text() const { return _plain; }
    void set_text(std::string_view plain, std::string_view where = {});
    // The text as HTML of the subset (a normalised form of what was set).
    std::string html_text() const;
    // Malformed HTML shows with what could not be read removed, and logs one line.
    void set_html_text(std::string_view html, std::string_view where = {});
    // Characters (code points) of the plain text.
    size_t length() const { return _length; }
    const std::vector<TextRun>& runs() const { return _runs; }

    // [SECTION] format of the whole field (HTML may override parts)
    Color text_color() const { return _color; }
    void set_text_color(Color c) {
        if (c == _color) return;
        _color = c;
        mark_changed();
    }
    const TextFormat& format() const { return _format; }
    void set_format(const TextFormat& f);
    const std::string& font_face() const { return _format.face; }
    double font_size() const { return _format.size; }
    // Empty face: the default faces. Size in pixels.
    void set_font(std::string face, double size);
    void set_font_size(double size);
    bool bold() const { return _format.bold; }
    void set_bold(bool v);
    bool italic() const { return _format.italic; }
    void set_italic(bool v);
    TextAlign align() const { return _format.align; }
    void set_align(TextAlign a);
    // Wrapped lines break at word ends (inside a word only when it is wider than the box).
    bool word_wrap() const { return _word_wrap; }
    void set_word_wrap(bool v);
    // An input field takes line breaks from the keyboard only when multiline.
    bool multiline() const { return _multiline; }
    void set_multiline(bool v) { _multiline = v; }
    // Filled behind the text / stroked round the box; none by default.
    const std::optional<Color>& background() const { return _background; }
    void set_background(std::optional<Color> c) {
        if (c == _background) return;
        _background = c;
        mark_changed();
    }
    const std::optional<Color>& border() const { return _border; }
    void set_border(std::optional<Color> c) {
        if (c == _border) return;
        _border = c;
        mark_changed();
    }

    // [SECTION] box
    double box_width() const { return _box_w; }
    double box_height() const { return _box_h; }
    void set_size(double w, double h);
    Rect content_bounds() const override { return {0, 0, _box_w, _box_h}; }
    bool hit_content(Point local) const override { return content_bounds().contains(local); }

    // [SECTION] layout
    // Size of the laid-out text (all lines), pixels.
    double text_width() const;
    double text_height() const;
    // The box of a character in field coordinates, on whole pixels, covering its glyph's ink
    // and its cell on the line. Nothing for an index past the end, a line break, a character
    // that takes no room, or one on a line scrolled out of view. A combining mark has the box
    // of the letter it sits on.
    std::optional<Rect> char_boundaries(size_t index) const;
    int num_lines() const;
    // 0-based line of a character; -1 past the end.
    int line_index_of_char(size_t index) const;
    // The first visible line, from 1. Lines count as visible while at least half of them is
    // inside the box.
    int scroll_v() const;
    void set_scroll_v(int line);
    int max_scroll_v() const;
    int bottom_scroll_v() const;
    // The laid-out text (internal to src/platform: see text/TextLayout.hpp).
    const TextLayout& layout() const;

    // [SECTION] input
    bool input() const { return _input; }
    void set_input(bool v);
    // Only 0-9 can be typed.
    bool restrict_digits() const { return _digits_only; }
    void set_restrict_digits(bool v) { _digits_only = v; }
    // Most characters typing may lead to; 0: no limit. Text set by code is not cut.
    size_t max_chars() const { return _max_chars; }
    void set_max_chars(size_t n) { _max_chars = n; }
    // Where typing goes, 0 ... length().
    size_t caret_index() const { return _caret; }
    void set_caret_index(size_t index);
    // The stage's key focus is on this input field.
    bool has_focus() const;
    // Gives this input field the key focus of its stage (nothing when it is not on one).
    void take_focus();

    // [SECTION] events and drawing
    bool dispatch_event(Event& event) override;
    using DisplayObject::dispatch_event;
    void draw_content(RenderContext& ctx) const override;

private:
    template <class F>
    void change_format(F&& change);
    TextLayout& ensure_layout() const;
    void changed_layout() {
        _dirty = true;
        mark_changed();
    }
    void set_runs(std::vector<TextRun> runs, std::string_view where);
    Point origin() const;
    double inner_height() const { return std::max(0.0, _box_h - 2 * GUTTER); }
    bool line_visible_from(int line, int first) const;
    int clamped_scroll() const;
    void reveal_caret();

    bool handle_key(const std::string& name);
    bool insert_typed(std::string_view utf8);
    void replace(size_t from, size_t to, std::string_view text);
    size_t prev_stop(size_t index) const;
    size_t next_stop(size_t index) const;

    std::vector<TextRun> _runs;
    std::string _plain;
    size_t _length = 0;
    TextFormat _format;
    Color _color = Color::black();
    bool _word_wrap = false;
    bool _multiline = false;
    std::optional<Color> _background, _border;
    double _box_w = 100, _box_h = 100;
    int _scroll_v = 1;

    bool _input = false;
    bool _digits_only = false;
    size_t _max_chars = 0;
    size_t _caret = 0;

    mutable std::unique_ptr<TextLayout> _layout;
    mutable bool _dirty = true;
    LogOnce _log;
};

}  // namespace llyfr
