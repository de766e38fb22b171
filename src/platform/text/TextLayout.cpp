/*
 * Turns styled runs into a Pango layout and answers questions about it by character. Pango counts
 * in bytes and in 1/PANGO_SCALE of a pixel, callers in code points and pixels, so most calls
 * translate through `_offsets` and `px` on the way in or out. `build` refills the layout, the
 * offsets and the line table and drops the character boxes; these are measured at the first
 * `char_box` call after it and kept until the next. Caret queries read the layout directly, so
 * their answers too belong to the last `build`.
 */
#include "platform/text/TextLayout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "platform/core/Utf8.hpp"

namespace llyfr {

namespace {

constexpr double MIN_SIZE = 1, MAX_SIZE = 400;  // pixels; bad data must not make giant glyphs

// Positions are summed in 64 bits: a long line of large text passes 2^31 Pango units
// (about 2 million pixels) well before it runs out of characters.
struct Box {
    int64_t x = 0, y = 0, width = 0, height = 0;
};

Box box(const PangoRectangle& r) { return {r.x, r.y, r.width, r.height}; }

double px(int64_t pango_units) { return static_cast<double>(pango_units) / PANGO_SCALE; }
// Rounds to the nearest pixel but stays in Pango units: 1536 (1.5 pixels) becomes 2048.
int64_t whole_pixel(int64_t pango_units) { return std::llround(px(pango_units)) * PANGO_SCALE; }

Rect to_rect(const Box& r) {
    double x = px(r.x), w = px(r.width);
    // A box that runs leftwards is turned to start at its left edge: x 10, width -4 becomes x 6,
    // width 4.
    if (w < 0) {
        x += w;
        w = -w;
    }  // right-to-left graphemes
    return {x, px(r.y), w, px(r.height)};
}
Rect to_rect(const PangoRectangle& r) { return to_rect(box(r)); }

// Like Rect::united, but a zero-width cell (a grapheme with no advance) still counts.
Box unite(const Box& a, const Box& b) {
    if (a.width <= 0 || a.height <= 0) return b;
    if (b.width <= 0 || b.height <= 0) return a;
    int64_t l = std::min(a.x, b.x), t = std::min(a.y, b.y);
    int64_t r = std::max(a.x + a.width, b.x + b.width), bt = std::max(a.y + a.height, b.y + b.height);
    return {l, t, r - l, bt - t};
}

// `start` and `end` are bytes of the UTF-8 text, end excluded; G_MAXUINT reaches to the end of any
// text. The list takes ownership of the attribute, so it must not be freed or inserted twice.
void insert(PangoAttrList* list, PangoAttribute* a, size_t start, size_t end) {
    a->start_index = static_cast<guint>(start);
    a->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, a);
}

uint16_t channel(double v) { return static_cast<uint16_t>(std::clamp(v, 0.0, 1.0) * 65535.0 + 0.5); }

}  // namespace

// `_fonts` is declared before `_layout`, so it is ready when its context is asked for and is
// released only after the layout.
TextLayout::TextLayout() : _fonts(FontLibrary::shared()), _layout(pango_layout_new(_fonts->context())) {}

// The same PangoLayout is used for each build, so every setting is written again, also when it is
// a default; otherwise the last build's value would stay. All of them come before the extents and
// lines are read, as reading makes Pango lay out the text.
void TextLayout::build(const std::vector<TextRun>& runs, const TextFormat& format, double wrap_width) {
    PangoLayout* layout = _layout.get();
    _text = HtmlText::plain(runs);
    _offsets = utf8::offsets(_text);
    pango_layout_set_text(layout, _text.data(), static_cast<int>(_text.size()));

    double base = std::clamp(format.size, MIN_SIZE, MAX_SIZE);
    PangoFontDescriptionHandle desc(pango_font_description_new());
    pango_font_description_set_family(desc.get(), FontLibrary::families_for(format.face).c_str());
    pango_font_description_set_absolute_size(desc.get(), base * PANGO_SCALE);
    pango_font_description_set_weight(desc.get(), format.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc.get(), format.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, desc.get());

    PangoAttrListHandle attrs(pango_attr_list_new());
    // A hyphen added at a wrap, or one glyph for two letters, would be ink of no character.
    insert(attrs.get(), pango_attr_insert_hyphens_new(FALSE), 0, G_MAXUINT);
    insert(attrs.get(), pango_attr_font_features_new("liga 0, clig 0, dlig 0"), 0, G_MAXUINT);
    _underlined.assign(length(), false);
    // Byte ranges come from adding up the run lengths, which relies on HtmlText::plain joining the
    // run texts unchanged.
    size_t pos = 0;
    for (const TextRun& r : runs) {
        size_t end = pos + r.text.size();
        const TextStyle& s = r.style;
        if (s.underline)
            for (size_t c = index_of_byte(pos); c < index_of_byte(end); ++c) _underlined[c] = true;
        // Markup can only add bold or italic: a run without them keeps the weight and style of the
        // field's font description.
        if (s.bold) insert(attrs.get(), pango_attr_weight_new(PANGO_WEIGHT_BOLD), pos, end);
        if (s.italic) insert(attrs.get(), pango_attr_style_new(PANGO_STYLE_ITALIC), pos, end);
        if (s.underline) insert(attrs.get(), pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), pos, end);
        if (s.color)
            insert(attrs.get(),
                   pango_attr_foreground_new(channel(s.color->r), channel(s.color->g), channel(s.color->b)),
                   pos, end);
        if (s.size || s.size_delta != 0) {
            // Clamped again, because a base within the limits does not keep the run's own size
            // within them.
            double size = std::clamp(s.size_in(base), MIN_SIZE, MAX_SIZE);
            insert(attrs.get(), pango_attr_size_new_absolute(static_cast<int>(size * PANGO_SCALE)), pos, end);
        }
        if (!s.face.empty())
            insert(attrs.get(), pango_attr_family_new(FontLibrary::families_for(s.face).c_str()), pos, end);
        pos = end;
    }
    pango_layout_set_attributes(layout, attrs.get());

    // Justified text is aligned left as well, which places the lines that Pango does not stretch.
    switch (format.align) {
        case TextAlign::Left:
        case TextAlign::Justify:
            pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
            break;
        case TextAlign::Center:
            pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
            break;
        case TextAlign::Right:
            pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
            break;
    }
    // Without a wrap width there is no line width to stretch to.
    pango_layout_set_justify(layout, format.align == TextAlign::Justify && wrap_width > 0);
    if (wrap_width > 0) {
        // A tiny width would truncate to 0 units; at least 1 keeps it a real width. The -1 below
        // is Pango's value for no wrapping.
        pango_layout_set_width(layout, std::max(1, static_cast<int>(wrap_width * PANGO_SCALE)));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    } else {
        pango_layout_set_width(layout, -1);
    }

    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    _extents = to_rect(logical);

    _lines.clear();
    PangoLayoutIterHandle it(pango_layout_get_iter(layout));
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it.get());
        int y0 = 0, y1 = 0;
        pango_layout_iter_get_line_yrange(it.get(), &y0, &y1);
        // Lines are stored in text order, so their start bytes ascend; the binary search in
        // `line_of` needs that.
        _lines.push_back({static_cast<size_t>(line->start_index), px(y0), px(y1)});
    } while (pango_layout_iter_next_line(it.get()));

    // The old boxes describe the previous text and must not outlive it.
    _measured = false;
    _boxes.clear();
}

// A byte inside a character gives the next character: with offsets 0, 1, 3, byte 2 gives index 2.
// A byte past the last offset gives length() + 1, so callers must bound the result.
size_t TextLayout::index_of_byte(size_t byte) const {
    auto it = std::lower_bound(_offsets.begin(), _offsets.end(), byte);
    return static_cast<size_t>(it - _offsets.begin());
}

int TextLayout::line_of(size_t index) const {
    size_t byte = byte_of(index);
    auto it = std::upper_bound(_lines.begin(), _lines.end(), byte,
                               [](size_t b, const Line& l) { return b < l.start_byte; });
    return std::max(0, static_cast<int>(it - _lines.begin()) - 1);
}

// The reference points into `_boxes` and is good only until the next `build`.
const std::optional<TextLayout::CharBox>& TextLayout::char_box(size_t index) const {
    if (!_measured) measure_boxes();
    static const std::optional<CharBox> none;
    return index < _boxes.size() ? _boxes[index] : none;
}

void TextLayout::measure_boxes() const {
    _measured = true;
    const size_t n = length();
    _boxes.assign(n, std::nullopt);
    if (n == 0) return;
    PangoLayout* layout = _layout.get();
    int n_attrs = 0;
    const PangoLogAttr* la = pango_layout_get_log_attrs_readonly(layout, &n_attrs);

    // Each character belongs to the grapheme that starts at or before it.
    std::vector<size_t> grapheme(n);
    // Graphemes are named by the index of their first character: a letter, its combining mark and
    // another letter give 0, 0, 2. `cell` and `ink` are filled only at those indices.
    for (size_t c = 0, g = 0; c < n; ++c) {
        if (c == 0 || (static_cast<int>(c) < n_attrs && la[c].is_cursor_position)) g = c;
        grapheme[c] = g;
    }
    // Per grapheme: its cell (advance by the height of its run) and the ink of its glyphs.
    std::vector<Box> cell(n);
    std::vector<Box> ink(n);
    std::vector<bool> has_cell(n, false);
    std::vector<int> widths;

    // One walk over the shaped runs, line by line.
    PangoLayoutIterHandle it(pango_layout_get_iter(layout));
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it.get());
        // Pango ends each line with a null run. `continue` in a do-while still evaluates the
        // condition, so the iterator moves on.
        if (!run) continue;
        PangoRectangle run_logical;
        pango_layout_iter_get_run_extents(it.get(), nullptr, &run_logical);
        int baseline = pango_layout_iter_get_run_baseline(it.get());
        PangoItem* item = run->item;
        PangoGlyphString* glyphs = run->glyphs;

        // Cells: the advances of the run's characters in reading order (a cluster's advance is
        // shared among its characters), summed per grapheme; as tall as the run's own text.
        size_t first = index_of_byte(static_cast<size_t>(item->offset));
        widths.assign(static_cast<size_t>(item->num_chars), 0);
        pango_glyph_item_get_logical_widths(run, _text.c_str(), widths.data());
        bool rtl = item->analysis.level % 2 == 1;
        // Right-to-left runs are walked from their right edge: for a run from 0 to 30 with widths
        // 10 and 20, the cells are 20 to 30, then 0 to 20.
        int64_t cx = rtl ? int64_t{run_logical.x} + run_logical.width : run_logical.x;
        for (size_t k = 0; k < widths.size() && first + k < n; ++k) {
            int64_t w = std::abs(int64_t{widths[k]});  // negative in right-to-left runs
            int64_t left = rtl ? cx - w : cx;
            cx = rtl ? cx - w : cx + w;
            size_t g = grapheme[first + k];
            Box r{left, run_logical.y, w, run_logical.height};
            // A flag rather than a test for width, since a cell of width 0 is a real one with a
            // position. Later characters only widen the cell; its top and height stay those of the
            // first.
            if (!has_cell[g]) {
                cell[g] = r;
                has_cell[g] = true;
            } else {
                int64_t l = std::min(cell[g].x, r.x), rr = std::max(cell[g].x + cell[g].width, r.x + r.width);
                cell[g].x = l;
                cell[g].width = rr - l;
            }
        }
        // Sorted by start byte, so the next key marks where a cluster ends even when the glyphs
        // come in visual order.
        std::map<size_t, Box> clusters;  // start byte -> ink
        int64_t x = run_logical.x;
        for (int i = 0; i < glyphs->num_glyphs; ++i) {
            const PangoGlyphInfo& gi = glyphs->glyphs[i];
            size_t start = static_cast<size_t>(item->offset + glyphs->log_clusters[i]);
            // The entry is made even for a glyph without ink, because its start still bounds the
            // cluster before it.
            Box& acc = clusters.try_emplace(start).first->second;
            if (gi.glyph != PANGO_GLYPH_EMPTY) {
                PangoRectangle extents;
                pango_font_get_glyph_extents(item->analysis.font, gi.glyph, &extents, nullptr);
                Box g = box(extents);
                // The rasteriser puts each glyph's origin on a whole pixel.
                g.x += whole_pixel(x + gi.geometry.x_offset);
                g.y += whole_pixel(int64_t{baseline} + gi.geometry.y_offset);
                acc = unite(acc, g);
            }
            // The running position stays unrounded so that errors do not add up: advances of 10.5
            // pixels put origins at 0, 11 and 21.
            x += gi.geometry.width;
        }
        size_t item_end = static_cast<size_t>(item->offset + item->length);
        for (auto c = clusters.begin(); c != clusters.end(); ++c) {
            if (c->second.width <= 0 || c->second.height <= 0) continue;
            auto next = std::next(c);
            size_t c0 = index_of_byte(c->first);
            size_t c1 = index_of_byte(next == clusters.end() ? item_end : next->first);
            std::vector<size_t> starts;
            for (size_t k = c0; k < c1 && k < n; ++k)
                if (grapheme[k] == k) starts.push_back(k);
            // No start means the cluster continues a grapheme begun earlier, such as a mark with
            // its own cluster, and its ink goes to that one.
            if (starts.size() <= 1) {
                size_t g = starts.empty() ? grapheme[std::min(c0, n - 1)] : starts[0];
                ink[g] = unite(ink[g], c->second);
                continue;
            }
            // One glyph for several graphemes: each takes the ink over its own cell, the outer
            // ones also what lies beyond the cluster's edges.
            int64_t lo = INT64_MAX, hi = INT64_MIN;
            for (size_t g : starts) {
                Box r = cell[g];
                if (r.width < 0) {
                    r.x += r.width;
                    r.width = -r.width;
                }
                lo = std::min(lo, r.x);
                hi = std::max(hi, r.x + r.width);
            }
            for (size_t g : starts) {
                Box r = cell[g];
                if (r.width < 0) {
                    r.x += r.width;
                    r.width = -r.width;
                }
                // For cells 0 to 10 and 10 to 20 under ink from -2 to 21, the shares are -2 to 10
                // and 10 to 21. The limits below then trim each share to the ink, so ink from 1 to
                // 18 gives 1 to 10 and 10 to 18.
                int64_t l = r.x == lo ? std::min(lo, c->second.x) : r.x;
                int64_t rr =
                    r.x + r.width == hi ? std::max(hi, c->second.x + c->second.width) : r.x + r.width;
                l = std::max(l, c->second.x);
                rr = std::min(rr, c->second.x + c->second.width);
                if (rr > l) ink[g] = unite(ink[g], Box{l, c->second.y, rr - l, c->second.height});
            }
        }
    } while (pango_layout_iter_next_run(it.get()));

    for (size_t c = 0; c < n; ++c) {
        if (_text[_offsets[c]] == '\n') continue;
        size_t g = grapheme[c];
        const Box& l = cell[g];
        // An underline is drawn across the whole cell.
        if (_underlined[c]) ink[g] = unite(ink[g], l);
        const Box& k = ink[g];
        bool inked = k.width > 0 && k.height > 0;
        // A space has an advance and so gets a box with empty ink; an underlined one counts as
        // inked, since the underline was added before this test.
        if (l.width == 0 && !inked) continue;
        _boxes[c] = CharBox{to_rect(l), inked ? to_rect(k) : Rect{}};
    }
}

bool TextLayout::is_caret_stop(size_t index) const {
    // The end always counts as a stop, which is what ends the search loop in `caret_index_at`.
    if (index == 0 || index >= length()) return true;
    int n_attrs = 0;
    const PangoLogAttr* la = pango_layout_get_log_attrs_readonly(_layout.get(), &n_attrs);
    return static_cast<int>(index) < n_attrs && la[index].is_cursor_position;
}

bool TextLayout::backspace_removes_one(size_t index) const {
    if (index == 0 || index > length()) return false;
    int n_attrs = 0;
    const PangoLogAttr* la = pango_layout_get_log_attrs_readonly(_layout.get(), &n_attrs);
    // Pango keeps one more attribute than there are characters, so index == length() has an entry
    // too.
    return static_cast<int>(index) < n_attrs && la[index].backspace_deletes_character;
}

size_t TextLayout::caret_index_at(Point p) const {
    int byte = 0, trailing = 0;
    pango_layout_xy_to_index(_layout.get(), static_cast<int>(p.x * PANGO_SCALE),
                             static_cast<int>(p.y * PANGO_SCALE), &byte, &trailing);
    // `trailing` counts characters, not bytes, so it is added after the conversion: the far half
    // of a letter with one mark at index 0 gives 0 + 2.
    size_t index =
        std::min(index_of_byte(static_cast<size_t>(byte)) + static_cast<size_t>(trailing), length());
    while (!is_caret_stop(index)) ++index;
    return index;
}

Rect TextLayout::caret_rect(size_t index) const {
    PangoRectangle strong;
    // Only the strong cursor is used, the place for text in the layout's base direction; the weak
    // one is not asked for.
    pango_layout_get_cursor_pos(_layout.get(), static_cast<int>(byte_of(index)), &strong, nullptr);
    return {px(strong.x), px(strong.y), 0, px(strong.height)};
}

size_t TextLayout::grapheme_stop_before(std::string_view text, size_t index) {
    auto offsets = utf8::offsets(text);
    const size_t count = offsets.size() - 1;
    if (index >= count) return count;
    // A boundary depends only on the characters next to it: a window round the cut will do.
    constexpr size_t REACH = 64;
    size_t from = index > REACH ? index - REACH : 0, to = std::min(count, index + REACH);
    // One attribute per position, both ends included: index 100 of 200 characters gives the window
    // 36 to 164 and 129 entries.
    std::vector<PangoLogAttr> attrs(to - from + 1);
    pango_get_log_attrs(text.data() + offsets[from], static_cast<int>(offsets[to] - offsets[from]), -1,
                        pango_language_from_string("cy"), attrs.data(), static_cast<int>(attrs.size()));
    for (size_t k = index; k > from; --k)
        if (attrs[k - from].is_cursor_position) return k;
    // Up to index 64 the window starts at 0, itself a boundary. Further on, this is reached only
    // when no boundary lies in the 64 characters back to `from`.
    return from;
}

// Names the font Pango chose for the run after fallback, which may differ from the face asked for.
// Empty when no run covers the character, as for an index past the end.
std::string TextLayout::family_at(size_t index) const {
    size_t byte = byte_of(index);
    std::string family;
    PangoLayoutIterHandle it(pango_layout_get_iter(_layout.get()));
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it.get());
        if (!run) continue;
        PangoItem* item = run->item;
        if (byte < static_cast<size_t>(item->offset) ||
            byte >= static_cast<size_t>(item->offset + item->length))
            continue;
        PangoFontDescriptionHandle d(pango_font_describe(item->analysis.font));
        if (const char* f = pango_font_description_get_family(d.get())) family = f;
        break;
    } while (pango_layout_iter_next_run(it.get()));
    return family;
}

}  // namespace llyfr
