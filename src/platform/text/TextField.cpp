/*
 * Keeps a text as styled runs, with its plain form and character count beside them, and measures,
 * edits and draws it through a TextLayout. Setters and edits change the runs or the format and
 * call changed_layout; code that needs geometry goes through ensure_layout, which builds only
 * while _dirty is set. Input arrives in dispatch_event, which turns taps into caret moves and keys
 * into caret moves or calls of replace(). Positions are character indices, but runs are cut at
 * byte offsets; scroll positions count lines from 1, the layout from 0.
 */
#include "platform/text/TextField.hpp"

#include <cmath>

#include "platform/core/Utf8.hpp"
#include "platform/display/Stage.hpp"
#include "platform/input/PointerEvent.hpp"
#include "platform/render/RenderContext.hpp"
#include "platform/text/TextLayout.hpp"

namespace llyfr {

namespace {

// The runs covering bytes [from, to) of their plain text.
std::vector<TextRun> slice(const std::vector<TextRun>& runs, size_t from, size_t to) {
    // Cuts the part of each run that overlaps the range. For runs "abc" and "de" and the range 1
    // to 4, the first gives "bc" and the second "d". Both offsets must lie on character
    // boundaries, or a character would be split.
    std::vector<TextRun> out;
    size_t pos = 0;
    for (const TextRun& r : runs) {
        size_t s = pos, e = pos + r.text.size();
        pos = e;
        size_t a = std::max(s, from), b = std::min(e, to);
        if (a < b) HtmlText::append(out, std::string_view(r.text).substr(a - s, b - a), r.style);
    }
    return out;
}

// The style typing takes at a byte offset: that of the character before it, else the first.
TextStyle style_at(const std::vector<TextRun>& runs, size_t byte) {
    // A run owns the offsets after its start up to and including its end: with "ab" and "cd",
    // offset 2 belongs to "ab" and 3 to "cd". Offset 0 falls to no run and takes the first run's
    // style.
    size_t pos = 0;
    for (const TextRun& r : runs) {
        pos += r.text.size();
        if (byte <= pos && byte > pos - r.text.size()) return r.style;
    }
    return runs.empty() ? TextStyle{} : runs.front().style;
}

}  // namespace

// Defined here, where TextLayout is a complete type, as destroying the owned layout needs it.
TextField::TextField() = default;
TextField::~TextField() = default;

// [SECTION] text

void TextField::set_runs(std::vector<TextRun> runs, std::string_view where) {
    // _runs, _plain and _length describe one text and must change together.
    _runs = std::move(runs);
    _plain = HtmlText::plain(_runs);
    _length = utf8::count(_plain);
    if (_length > MAX_CHARS) {
        // The cut falls on a grapheme boundary at or before the limit, so that no visible
        // character is split. The byte offset has to be taken while _plain is still whole.
        size_t keep = TextLayout::grapheme_stop_before(_plain, MAX_CHARS);
        size_t bytes = utf8::offsets(_plain)[keep];
        std::string line = std::string(where.empty() ? "" : std::string(where) + ": ") + "TextField " +
                           describe() + ": a text of " + std::to_string(_length) +
                           " characters is cut to its first " + std::to_string(keep);
        _log(line, line);
        _runs = slice(_runs, 0, bytes);
        _plain.resize(bytes);
        _length = keep;
    }
    _caret = _length;
    changed_layout();
}

void TextField::set_text(std::string_view plain, std::string_view where) {
    std::vector<TextRun> runs;
    HtmlText::append(runs, utf8::clean(plain), TextStyle{});
    set_runs(std::move(runs), where);
}

std::string TextField::html_text() const { return HtmlText::write(_runs); }

void TextField::set_html_text(std::string_view html, std::string_view where) {
    HtmlParse parsed = HtmlText::parse(html);
    if (!parsed.problems.empty()) {
        std::string line = std::string(where.empty() ? "" : std::string(where) + ": ") + "TextField " +
                           describe() + ": html text shown without what could not be read: ";
        // The log line names three problems at most: of five, three are listed, followed by "and 2
        // more".
        for (size_t i = 0; i < parsed.problems.size() && i < 3; ++i)
            line += (i ? "; " : "") + parsed.problems[i];
        if (parsed.problems.size() > 3)
            line += "; and " + std::to_string(parsed.problems.size() - 3) + " more";
        _log(line, line);
    }
    set_runs(std::move(parsed.runs), where);
}

// [SECTION] format

void TextField::set_format(const TextFormat& f) {
    // An equal format returns early, so setting the same value again costs no new layout.
    if (f == _format) return;
    _format = f;
    changed_layout();
}

// Changes one part of the field's format and lays the text out again if that changed anything.
template <class F>
void TextField::change_format(F&& change) {
    // The change is made on a copy, so that set_format can still compare the new format with the
    // old one.
    TextFormat f = _format;
    change(f);
    set_format(f);
}

void TextField::set_font(std::string face, double size) {
    change_format([&](TextFormat& f) {
        f.face = std::move(face);
        f.size = size;
    });
}

void TextField::set_font_size(double size) {
    change_format([&](TextFormat& f) { f.size = size; });
}

void TextField::set_bold(bool v) {
    change_format([&](TextFormat& f) { f.bold = v; });
}

void TextField::set_italic(bool v) {
    change_format([&](TextFormat& f) { f.italic = v; });
}

void TextField::set_align(TextAlign a) {
    change_format([&](TextFormat& f) { f.align = a; });
}

void TextField::set_word_wrap(bool v) {
    if (v == _word_wrap) return;
    _word_wrap = v;
    changed_layout();
}

void TextField::set_size(double w, double h) {
    // A size that is negative, infinite or not a number becomes 0, so later arithmetic on the box
    // stays finite.
    w = std::isfinite(w) ? std::max(0.0, w) : 0;
    h = std::isfinite(h) ? std::max(0.0, h) : 0;
    if (w == _box_w && h == _box_h) return;
    // The layout depends on the box only through the wrapping width. Height, and the width of
    // unwrapped text, matter only where the finished layout is placed or scrolled.
    if (w != _box_w && _word_wrap) changed_layout();
    _box_w = w;
    _box_h = h;
    mark_changed();
}

// [SECTION] layout

TextLayout& TextField::ensure_layout() const {
    if (!_layout) _layout = std::make_unique<TextLayout>();
    if (_dirty) {
        // A width of 0 is what unwrapped text passes, so a wrapped field narrower than its two
        // gutters passes 1 instead.
        _layout->build(_runs, _format, _word_wrap ? std::max(1.0, _box_w - 2 * GUTTER) : 0);
        _dirty = false;
    }
    return *_layout;
}

const TextLayout& TextField::layout() const { return ensure_layout(); }

double TextField::text_width() const { return ensure_layout().extents().width; }
double TextField::text_height() const { return ensure_layout().extents().height; }
int TextField::num_lines() const { return ensure_layout().num_lines(); }

int TextField::line_index_of_char(size_t index) const {
    if (index >= length()) return -1;
    return ensure_layout().line_of(index);
}

// Where the layout's origin lies in the box: unwrapped text is aligned in the box here, since
// Pango only aligns lines against each other when it does not wrap.
Point TextField::origin() const {
    const TextLayout& l = ensure_layout();
    double x = GUTTER;
    if (!_word_wrap) {
        // The share of the free width that goes to the left of the text: with 60 pixels free,
        // centred text moves by 30 and right-aligned text by 60. Text wider than the box makes the
        // free width negative and moves left.
        double f = _format.align == TextAlign::Center ? 0.5 : _format.align == TextAlign::Right ? 1.0 : 0.0;
        x += f * (_box_w - 2 * GUTTER - l.extents().width);
    }
    // Whole pixels, so that glyphs land where the layout measured them.
    return {std::round(x), std::round(GUTTER - l.line_top(clamped_scroll() - 1))};
}

bool TextField::line_visible_from(int line, int first) const {
    const TextLayout& l = ensure_layout();
    if (line + 1 < first || line >= l.num_lines()) return false;
    if (line + 1 == first) return true;
    double top = l.line_top(first - 1);
    double mid = (l.line_top(line) + l.line_bottom(line)) / 2;
    return mid - top <= inner_height();
}

int TextField::max_scroll_v() const {
    const TextLayout& l = ensure_layout();
    int last = l.num_lines() - 1;
    // Looks for the smallest first line from which the last line is visible. With five lines of 20
    // and an inner height of 50 that is 3.
    int s = 1;
    while (s < l.num_lines() && !line_visible_from(last, s)) ++s;
    return s;
}

int TextField::clamped_scroll() const { return std::clamp(_scroll_v, 1, max_scroll_v()); }
int TextField::scroll_v() const { return clamped_scroll(); }
void TextField::set_scroll_v(int line) {
    // Limited here only by the number of lines, so the stored value may exceed max_scroll_v().
    // Code that reads the position goes through clamped_scroll(), which applies the limit for the
    // current text and box.
    int v = std::clamp(line, 1, std::max(1, num_lines()));
    if (v == _scroll_v) return;
    _scroll_v = v;
    mark_changed();
}

int TextField::bottom_scroll_v() const {
    int first = clamped_scroll();
    // The number of a line counted from 1 is also the index of the line after it counted from 0.
    // So b is tested as the next line and, when the loop stops, is the number of the last visible
    // one.
    int b = first;
    while (line_visible_from(b, first)) ++b;
    return std::max(first, b);
}

std::optional<Rect> TextField::char_boundaries(size_t index) const {
    if (index >= length()) return std::nullopt;
    const TextLayout& l = ensure_layout();
    const auto& box = l.char_box(index);
    if (!box) return std::nullopt;
    int first = clamped_scroll();
    if (!line_visible_from(l.line_of(index), first)) return std::nullopt;
    Point o = origin();
    // Cells meet on whole pixels so that neighbouring marks neither overlap nor leave seams;
    // ink widens a box to every pixel it touches.
    const Rect& c = box->logical;
    // With the origin at 0, a cell from 10.4 to 15.6 becomes 10 to 16; ink that starts at 9.8 then
    // moves the left edge to 9.
    double x0 = std::round(c.x + o.x), x1 = std::round(c.right() + o.x);
    double y0 = std::round(c.y + o.y), y1 = std::round(c.bottom() + o.y);
    if (!box->ink.empty()) {
        const Rect& k = box->ink;
        x0 = std::min(x0, std::floor(k.x + o.x));
        x1 = std::max(x1, std::ceil(k.right() + o.x));
        y0 = std::min(y0, std::floor(k.y + o.y));
        y1 = std::max(y1, std::ceil(k.bottom() + o.y));
    }
    // A cell that rounds to nothing still gets one pixel each way, so the rectangle is never
    // empty.
    x1 = std::max(x1, x0 + 1);
    y1 = std::max(y1, y0 + 1);
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// [SECTION] input

void TextField::set_input(bool v) {
    _input = v;
    if (!v && has_focus()) stage()->set_focus(nullptr);
}

bool TextField::has_focus() const {
    Stage* s = stage();
    return _input && s && s->focus() == this;
}

void TextField::take_focus() {
    if (Stage* s = stage(); s && _input) s->set_focus(this);
}

void TextField::set_caret_index(size_t index) {
    const TextLayout& l = ensure_layout();
    // An index inside a grapheme moves forward to the next caret stop. The loop has no bound of
    // its own and relies on the end of the text being a stop, as next_stop does.
    _caret = std::min(index, length());
    while (!l.is_caret_stop(_caret)) ++_caret;
    reveal_caret();
}

size_t TextField::prev_stop(size_t index) const {
    const TextLayout& l = ensure_layout();
    if (index == 0) return 0;
    --index;
    while (index > 0 && !l.is_caret_stop(index)) --index;
    return index;
}

size_t TextField::next_stop(size_t index) const {
    const TextLayout& l = ensure_layout();
    if (index >= length()) return length();
    ++index;
    while (!l.is_caret_stop(index)) ++index;
    return index;
}

void TextField::reveal_caret() {
    // The caret moved (drawn while the field has the focus), and the view may scroll with it.
    if (has_focus()) mark_changed();
    const TextLayout& l = ensure_layout();
    int line = l.line_of(_caret);
    int first = clamped_scroll();
    // The scroll position changes only when the caret's line is out of view: straight to that line
    // when it lies above, one line at a time when it lies below. The loop ends at the latest when
    // the caret's line is the first one shown.
    int was = _scroll_v;
    if (line + 1 < first)
        _scroll_v = line + 1;
    else
        while (!line_visible_from(line, first) && first < l.num_lines()) _scroll_v = ++first;
    if (_scroll_v != was) mark_changed();
}

void TextField::replace(size_t from, size_t to, std::string_view text) {
    // Turns character indices into byte offsets, with indices past the end held to the last entry.
    auto offsets = utf8::offsets(_plain);
    size_t fb = offsets[std::min(from, offsets.size() - 1)], tb = offsets[std::min(to, offsets.size() - 1)];
    // The style is taken from the old runs, before anything is removed, so new text looks like the
    // character before the replaced range.
    TextStyle style = style_at(_runs, fb);
    std::vector<TextRun> runs = slice(_runs, 0, fb);
    HtmlText::append(runs, text, style);
    for (auto& r : slice(_runs, tb, _plain.size())) HtmlText::append(runs, r.text, r.style);
    _runs = std::move(runs);
    _plain = HtmlText::plain(_runs);
    _length = utf8::count(_plain);
    changed_layout();
    // The caret goes behind the new text before reveal_caret() asks the layout, by then due for
    // the new text, which line it is on.
    _caret = from + utf8::count(text);
    reveal_caret();
    // Sent last, so listeners find the runs, the caret and the scroll position already up to date.
    Event change(CHANGE, true);
    dispatch_event(change);
}

bool TextField::insert_typed(std::string_view utf8) {
    std::string typed = utf8::clean(utf8);
    std::string kept;
    // A _max_chars of 0 means no limit. With a limit of 10 and 8 characters present there is room
    // for 2; a text already over the limit gives 0 and not a wrapped-around huge number.
    size_t room = _max_chars == 0 ? SIZE_MAX : (_max_chars > length() ? _max_chars - length() : 0);
    for (size_t pos = 0; pos < typed.size() && room > 0;) {
        size_t start = pos;
        char32_t cp = utf8::decode(typed, pos);
        // Characters that are filtered out use up no room: with room for 2 in a digits-only field,
        // "1a2" gives "12".
        if (cp == '\n' && !_multiline) continue;
        if (_digits_only && !(cp >= '0' && cp <= '9')) continue;
        kept.append(typed, start, pos - start);
        --room;
    }
    // Nothing kept means no edit, and so no CHANGE event.
    if (kept.empty()) return false;
    replace(_caret, _caret, kept);
    return true;
}

bool TextField::handle_key(const std::string& name) {
    const TextLayout& l = ensure_layout();
    if (name == "BackSpace") {
        // Backspace takes either a single character or everything back to the previous caret stop,
        // as the layout decides. At the start of the text it does nothing, but the key still
        // counts as used.
        if (_caret > 0) replace(l.backspace_removes_one(_caret) ? _caret - 1 : prev_stop(_caret), _caret, {});
    } else if (name == "Delete") {
        if (_caret < length()) replace(_caret, next_stop(_caret), {});
    } else if (name == "Left") {
        _caret = prev_stop(_caret);
    } else if (name == "Right") {
        _caret = next_stop(_caret);
    } else if (name == "Home" || name == "End") {
        // Finds the start of the caret's line as laid out, so in wrapped text Home goes to the
        // start of the visual line and not of the paragraph.
        int line = l.line_of(_caret);
        size_t start = 0;
        while (start < _caret && l.line_of(start) < line) ++start;
        if (name == "Home") {
            _caret = start;
        } else {
            size_t end = start;
            size_t n = length();
            while (end < n && l.line_of(end) == line && _plain[l.byte_of(end)] != '\n') ++end;
            _caret = end;
        }
    } else if (name == "Return") {
        // A single-line field leaves Return unused, so the key travels on to whatever is behind
        // the field. Otherwise it goes through insert_typed and obeys the same limits as typing.
        if (!_multiline) return false;
        insert_typed("\n");
    } else {
        return false;
    }
    reveal_caret();
    return true;
}

bool TextField::dispatch_event(Event& event) {
    // The field edits first, like a default action; its own listeners then see the result.
    if (_input) {
        const std::string& type = event.type();
        if (type == pointer::TAP) {
            if (auto* p = event.as<PointerEvent>()) {
                take_focus();
                // Two steps lead from the event to the text: into the field's own coordinates,
                // then, less the origin, into those of the layout, which already include scrolling
                // and alignment.
                Point local = p->local_point(*this);
                set_caret_index(ensure_layout().caret_index_at(local - origin()));
            }
        } else if (type == key::DOWN || type == key::TEXT) {
            auto* k = event.as<KeyEvent>();
            // Typed text counts as used even when insert_typed keeps none of it, so a refused
            // letter does not reach the page. A key press counts only when handle_key knows the
            // key.
            bool used = k && (type == key::DOWN ? handle_key(k->name()) : (insert_typed(k->text()), true));
            // Keys the field used are not for the page behind it.
            if (used) event.stop_propagation();
        }
    }
    return DisplayObject::dispatch_event(event);
}

// [SECTION] drawing

void TextField::draw_content(RenderContext& ctx) const {
    cairo_t* cr = ctx.cairo();
    cairo_save(cr);
    if (_background) {
        cairo_set_source_rgba(cr, _background->r, _background->g, _background->b, _background->a);
        cairo_rectangle(cr, 0, 0, _box_w, _box_h);
        cairo_fill(cr);
    }
    if (_border) {
        cairo_set_source_rgba(cr, _border->r, _border->g, _border->b, _border->a);
        cairo_set_line_width(cr, 1);
        // A line one pixel wide is centred on its path, so the half-pixel inset makes it cover
        // whole pixels: in a box 100 wide it runs from 0.5 to 99.5 and fills the outermost
        // columns.
        cairo_rectangle(cr, 0.5, 0.5, std::max(0.0, _box_w - 1), std::max(0.0, _box_h - 1));
        cairo_stroke(cr);
    }
    // Lines scrolled out above or below, and text wider than the box, are cut off here. Only the
    // final cairo_restore takes the clip away again.
    cairo_rectangle(cr, 0, 0, _box_w, _box_h);
    cairo_clip(cr);
    TextLayout& l = ensure_layout();
    Point o = origin();
    cairo_translate(cr, o.x, o.y);
    cairo_set_source_rgba(cr, _color.r, _color.g, _color.b, _color.a);
    cairo_move_to(cr, 0, 0);
    pango_cairo_show_layout(cr, l.pango());
    if (has_focus()) {
        // A steady caret: a blinking one would make headless renders depend on the frame.
        Rect c = l.caret_rect(_caret);
        cairo_set_source_rgba(cr, _color.r, _color.g, _color.b, _color.a);
        // Snaps the caret to a whole pixel of the field and then goes back to layout coordinates:
        // with c.x at 10.6 and o.x at 2, floor gives 12 and the caret is drawn at 10.
        cairo_rectangle(cr, std::floor(c.x + o.x) - o.x, c.y, 1, c.height);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

}  // namespace llyfr
