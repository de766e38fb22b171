#pragma once
// Internal to src/platform: the Pango layout of one text field and what is measured on it.
// Coordinates are design-space pixels with the origin at the layout's top left (the field
// adds its gutter, alignment and scroll, in whole pixels). Characters are code points of the
// plain text.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Geometry.hpp"
#include "platform/text/FontLibrary.hpp"
#include "platform/text/HtmlText.hpp"
#include "platform/text/PangoHandles.hpp"
#include "platform/text/TextFormat.hpp"

namespace llyfr {

class TextLayout {
public:
    TextLayout();

    // Lays out `runs` (their plain text) in `format`; `wrap_width` > 0 wraps lines at that
    // width (pixels), otherwise lines break only at line breaks.
    void build(const std::vector<TextRun>& runs, const TextFormat& format, double wrap_width);

    PangoLayout* pango() const { return _layout.get(); }
    size_t length() const { return _offsets.size() - 1; }
    size_t byte_of(size_t index) const { return _offsets[std::min(index, length())]; }
    size_t index_of_byte(size_t byte) const;

    // Logical extents of the laid-out text.
    Rect extents() const { return _extents; }

    int num_lines() const { return static_cast<int>(_lines.size()); }
    // Top and bottom of a line, 0-based.
    double line_top(int line) const { return _lines[line].top; }
    double line_bottom(int line) const { return _lines[line].bottom; }
    int line_of(size_t index) const;

    // The box of a character: the logical cell of its grapheme (advance by line height) and
    // the ink of the glyphs drawn for it. A combining mark shares its base's grapheme and
    // gets the same box. Nothing for a line break or a character that takes no room.
    struct CharBox {
        Rect logical;
        Rect ink;  // empty when nothing is inked
    };
    const std::optional<CharBox>& char_box(size_t index) const;

    // Grapheme boundaries: where a caret may stand (0 and length() included).
    bool is_caret_stop(size_t index) const;
    // Deleting backwards from `index` removes one code point (a combining mark typed last)
    // rather than the whole grapheme.
    bool backspace_removes_one(size_t index) const;
    // The caret stop nearest a point.
    size_t caret_index_at(Point p) const;
    // The caret's line at a stop: x, top and height.
    Rect caret_rect(size_t index) const;

    // The last grapheme boundary at or before character `index` of `text` (valid UTF-8): where
    // a text may be cut without splitting a letter from its marks. Needs no layout.
    static size_t grapheme_stop_before(std::string_view text, size_t index);

    // The family of the font that draws a character (for checks of font coverage).
    std::string family_at(size_t index) const;

private:
    void measure_boxes() const;

    struct Line {
        size_t start_byte;
        double top, bottom;
    };
    std::shared_ptr<FontLibrary> _fonts;
    PangoLayoutHandle _layout;
    std::string _text;
    std::vector<size_t> _offsets{0};
    Rect _extents;
    std::vector<Line> _lines;
    std::vector<bool> _underlined;  // per character
    mutable bool _measured = false;
    mutable std::vector<std::optional<CharBox>> _boxes;
};

}  // namespace llyfr
