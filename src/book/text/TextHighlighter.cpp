/*
 * Turns character indices into boxes and hands them to the style, which does the drawing. Pattern
 * matches go through highlightIndex, which settles the range and calls mark for each character;
 * mark asks the field for the box and maps it into the layer's coordinates. Field, layer and style
 * are shared, and once finalize has let them go the methods return without marking.
 */
#include "book/text/TextHighlighter.hpp"

#include <algorithm>
#include <cmath>

#include "book/text/SimpleHighlightStyle.hpp"
#include "platform/core/Utf8.hpp"
#include "platform/display/Container.hpp"
#include "platform/log/Log.hpp"
#include "platform/text/TextField.hpp"

namespace llyfr::book {

namespace {

// The rectangle `r` of `from`'s coordinates as it lies in `to`'s (its bounding box when turned).
// Objects of different trees share no coordinates; the rectangle is then taken as it is.
Rect map_rect(const Rect& r, const DisplayObject& from, const DisplayObject& to) {
    if (from.root() != to.root()) return r;
    Matrix m = from.global_matrix();
    Point corners[4] = {{r.x, r.y}, {r.right(), r.y}, {r.x, r.bottom()}, {r.right(), r.bottom()}};
    // The infinities let the first corner set all four edges; each later corner can only widen
    // them.
    double l = INFINITY, t = INFINITY, rt = -INFINITY, b = -INFINITY;
    for (auto& c : corners) {
        auto p = to.global_to_local(m.apply(c));
        if (!p) return r;
        l = std::min(l, p->x);
        t = std::min(t, p->y);
        rt = std::max(rt, p->x);
        b = std::max(b, p->y);
    }
    return {l, t, rt - l, b - t};
}

}  // namespace

TextHighlighter::TextHighlighter(std::shared_ptr<TextField> tf, std::shared_ptr<Container> target,
                                 std::shared_ptr<IHighlightStyle> style)
    : TextHighlighterState{std::move(tf), style ? std::move(style) : std::make_shared<SimpleHighlightStyle>(),
                           std::move(target)} {}

TextHighlighter::~TextHighlighter() = default;

void TextHighlighter::mark(int index) {
    if (!_tf || !_style || index < 0) return;
    // A character without a box passes through as nothing, which the style's create ignores.
    auto box = _tf->char_boundaries(static_cast<size_t>(index));
    if (box && _highlightTarget) box = map_rect(*box, *_tf, *_highlightTarget);
    _style->create(_highlightTarget.get(), box);
}

void TextHighlighter::highlightIndex(int first, int last) {
    if (!_tf) return;
    const int length = static_cast<int>(_tf->length());
    if (first < 0) first = 0;
    // With an empty text last becomes -1 while first is 0, so the loop below marks nothing.
    if (last < 0 || last >= length) last = length - 1;
    if (first == last) {
        mark(first);
        return;
    }
    for (int i = first; i <= last; ++i) mark(i);
}

void TextHighlighter::highlight(const std::regex& pattern, bool clear_first) {
    if (!_tf) return;
    if (clear_first) clear();
    if (_tf->scroll_v() != 1) return;
    const std::string& text = _tf->text();
    // Matches are found in the UTF-8 bytes; marks count code points.
    std::vector<size_t> offsets = utf8::offsets(text);
    // The first offset not below the byte gives the character index. In "tŷ bach" the ŷ takes two
    // bytes, so "bach" at bytes 4 to 8 gives 3 and 7, and characters 3 to 6 are marked.
    auto index_of = [&](size_t byte) {
        return static_cast<int>(std::lower_bound(offsets.begin(), offsets.end(), byte) - offsets.begin());
    };
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator();
         ++it) {
        // An empty match at the start would pass -1 as the last index, which highlightIndex reads
        // as the end of the text, and everything would be marked.
        if (it->length(0) == 0) continue;
        size_t from = static_cast<size_t>(it->position(0));
        size_t to = from + static_cast<size_t>(it->length(0));
        highlightIndex(index_of(from), index_of(to) - 1);
    }
}

void TextHighlighter::highlight(const std::string& word, bool clear_first) {
    std::regex pattern;
    try {
        pattern = std::regex(word);
    } catch (const std::regex_error& e) {
        log_line("TextHighlighter: \"" + word + "\" is not a pattern: " + e.what());
        if (clear_first) clear();
        return;
    }
    highlight(pattern, clear_first);
}

void TextHighlighter::clear() {
    if (_style) _style->clear(_highlightTarget.get());
}

void TextHighlighter::finalize() {
    // Must come before the resets, since clearing needs both the style and the layer.
    clear();
    _tf.reset();
    _highlightTarget.reset();
    _style.reset();
}

}  // namespace llyfr::book
