#pragma once
// Marks characters of a text field on a layer, in a style: a range of characters, or every
// match of a pattern. A character's mark covers the box the field gives for it, so marks fall
// exactly on the drawn glyphs (HTML text, Welsh letters and combining marks alike). Boxes are
// taken from the field's coordinates into the layer's, so a layer placed at the field's
// position, or anywhere else in the same tree, lines up.

#include <memory>
#include <regex>
#include <string>

namespace llyfr {
class Container;
class TextField;
}  // namespace llyfr

namespace llyfr::book {

class IHighlightStyle;

// The field, the style and the layer a highlighter marks with; read through TextHighlighter::state().
struct TextHighlighterState {
    std::shared_ptr<TextField> _tf;
    std::shared_ptr<IHighlightStyle> _style;
    std::shared_ptr<Container> _highlightTarget;
};

class TextHighlighter : private TextHighlighterState {
public:
    using State = TextHighlighterState;

    // A null style gives a SimpleHighlightStyle with its defaults.
    TextHighlighter(std::shared_ptr<TextField> tf, std::shared_ptr<Container> target,
                    std::shared_ptr<IHighlightStyle> style = nullptr);
    ~TextHighlighter();

    // Marks the characters `first` to `last`, both included (code points of the field's
    // plain text). A first below 0 is 0; a last below 0 or past the text is its last character.
    void highlightIndex(int first = -1, int last = -1);
    // Marks every match of `pattern` in the whole text. Nothing while the field is scrolled
    // (the boxes of lines above the view are gone).
    void highlight(const std::regex& pattern, bool clear_first = true);
    // `word` is a regular expression; one that does not compile marks nothing (logged).
    void highlight(const std::string& word, bool clear_first = true);
    void clear();
    // Clears and lets go of the field, the layer and the style; the highlighter then does nothing.
    void finalize();

    const State& state() const { return *this; }

private:
    void mark(int index);
};

}  // namespace llyfr::book
