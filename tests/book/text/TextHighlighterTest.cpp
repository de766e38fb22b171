/*
 * Checks that character ranges and pattern matches in a text field become marks in the right
 * place, first as geometry and then as rendered pixels. Block builds a small display tree, a
 * highlighter is made over its field and layer, and the highlighter draws into a named Shape on
 * that layer. The tests read that Shape back and compare it with the field's own char_boundaries,
 * so no glyph sizes are written down here. Character indexes count from 0, and both ends of a
 * range are included.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "book/text/HighlightStamps.hpp"
#include "book/text/SimpleHighlightStyle.hpp"
#include "book/text/TextHighlighter.hpp"
#include "book/text/WordHighlightStyle.hpp"
#include "platform/display/Container.hpp"
#include "platform/display/Shape.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/text/TextField.hpp"
#include "support/LogCapture.hpp"

using namespace llyfr;
using namespace llyfr::book;

namespace {

// A text block as the book draws one: the marks layer under the field, both at the same place.
struct Block {
    std::shared_ptr<Container> root = std::make_shared<Container>();
    std::shared_ptr<Container> layer = std::make_shared<Container>();
    std::shared_ptr<TextField> field = std::make_shared<TextField>();

    explicit Block(const std::string& html, double x = 40, double y = 30) {
        field->set_size(420, 120);
        field->set_font_size(30);
        field->set_word_wrap(true);
        field->set_html_text(html);
        field->set_position(x, y);
        layer->set_position(x, y);
        root->add_child(layer);
        root->add_child(field);
    }
    // Null when the layer has no child of that name or the child is not a Shape; mark_rects() then
    // reports no marks.
    const Shape* marks() const {
        return dynamic_cast<const Shape*>(layer->child_by_name(SimpleHighlightStyle::MARKS_NAME));
    }
    // Turns each drawn item back into the rectangle around its points, in the layer's coordinates.
    // Only the first point of each command is read, which is enough for straight-edged marks.
    std::vector<Rect> mark_rects() const {
        std::vector<Rect> out;
        if (!marks()) return out;
        for (auto& item : marks()->items()) {
            // The edges start inside out, so the first point read sets all four of them.
            double l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
            // A new item may open with a move to where the pen was; the rectangle starts at
            // the last move.
            size_t from = 0;
            for (size_t i = 0; i < item.path.size(); ++i)
                if (item.path[i].kind == PathCommand::Move) from = i;
            for (auto& c : std::vector<PathCommand>(item.path.begin() + from, item.path.end())) {
                if (c.kind == PathCommand::Close) continue;
                l = std::min(l, c.p[0].x), t = std::min(t, c.p[0].y);
                r = std::max(r, c.p[0].x), b = std::max(b, c.p[0].y);
            }
            out.push_back({l, t, r - l, b - t});
        }
        return out;
    }
};

// 0xFFFF00 at alpha 0.3 over white leaves red and green at 255 and brings blue down to 255 * 0.7,
// about 178. The window from 150 to 205 allows for rounding and still shuts out plain white.
bool yellowish(uint32_t argb) {
    int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return r > 235 && g > 235 && b < 205 && b > 150;
}
bool white(uint32_t argb) { return (argb & 0xFFFFFF) == 0xFFFFFF; }

}  // namespace

TEST(TextHighlighter, MarksTheBoxOfEveryCharacterInTheRange) {
    // The entities and tags are not counted: the text is "Mae'r ŵy yn fawr", where ŵ is 6, y is 7
    // and f is 12.
    Block block("Mae&apos;r <b>ŵy</b> yn <i>fawr</i>");
    TextHighlighter h(block.field, block.layer, std::make_shared<SimpleHighlightStyle>(0xFFFF00, 0.3));
    h.highlightIndex(6, 7);  // "ŵy"
    auto rects = block.mark_rects();
    ASSERT_EQ(rects.size(), 2u);
    // Field and layer share one position and scale, so the field's boxes can be compared with the
    // marks as they are.
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(rects[i], *block.field->char_boundaries(6 + i));
    EXPECT_DOUBLE_EQ(block.marks()->alpha(), 0.3);

    // A last index past the text (or none) runs to the last character; a single one marks one.
    h.clear();
    EXPECT_TRUE(block.mark_rects().empty());
    h.highlightIndex(12, 500);
    // Characters 12 to 15 remain, so four marks are expected although the range asked for goes to
    // 500.
    EXPECT_EQ(block.mark_rects().size(), block.field->length() - 12);
    h.clear();
    h.highlightIndex(3, 3);
    EXPECT_EQ(block.mark_rects(), std::vector<Rect>{*block.field->char_boundaries(3)});
}

TEST(TextHighlighter, FollowsAFieldThatTheLayerDoesNotShareAPlaceWith) {
    // The field is scaled and moved; the layer stays at its own place in the same tree.
    Block block("ci mawr");
    block.field->set_scale(2);
    block.field->set_position(100, 50);
    block.layer->set_position(10, 10);
    TextHighlighter h(block.field, block.layer);
    h.highlightIndex(0, 0);
    Rect box = *block.field->char_boundaries(0);
    // The box goes from the field to the root (times 2, plus 100 and 50) and from there into the
    // layer (minus 10). A box at x 3 in the field lies at 106 in the root and at 96 in the layer.
    Rect want{100 + 2 * box.x - 10, 50 + 2 * box.y - 10, 2 * box.width, 2 * box.height};
    ASSERT_EQ(block.mark_rects().size(), 1u);
    EXPECT_EQ(block.mark_rects()[0], want);
}

TEST(TextHighlighter, PatternsMarkEveryMatchUnlessScrolled) {
    Block block("y ci a'r ci");
    TextHighlighter h(block.field, block.layer);
    h.highlight(std::string("ci"));
    // Two matches of two characters each: marks are counted by character, not by match.
    EXPECT_EQ(block.mark_rects().size(), 4u);
    // With false the earlier marks stay. The text has no ŵ and one a, so the four become five.
    h.highlight(std::string("ŵ|a"), false);
    EXPECT_EQ(block.mark_rects().size(), 5u);

    test::LogCapture log;
    // The open bracket makes this an invalid pattern. It still clears the five marks from before,
    // and the log gets one line that quotes it.
    h.highlight(std::string("(ci"));
    EXPECT_TRUE(block.mark_rects().empty());
    EXPECT_EQ(log.count_containing({"TextHighlighter", "(ci"}), 1u);

    Block tall("un<br>dau<br>tri<br>pedwar<br>pump<br>chwech");
    // Six lines at size 30 do not fit into a height of 80, which is what makes room for a scroll.
    tall.field->set_size(420, 80);
    tall.field->set_scroll_v(2);
    TextHighlighter scrolled(tall.field, tall.layer);
    // The letter occurs in "un", "dau" and "pump", so the empty result comes from the scroll and
    // not from a lack of matches.
    scrolled.highlight(std::string("u"));
    EXPECT_TRUE(tall.mark_rects().empty());
}

TEST(TextHighlighter, FinalizeClearsAndLetsGo) {
    Block block("bore da");
    TextHighlighter h(block.field, block.layer);
    h.highlightIndex(0, 3);
    h.finalize();
    EXPECT_TRUE(block.mark_rects().empty());
    EXPECT_EQ(h.state()._tf, nullptr);
    // After finalize() the highlighter holds no field, so a later call has to do nothing instead
    // of reaching through the null pointer.
    h.highlightIndex(0, 3);
    EXPECT_TRUE(block.mark_rects().empty());
}

// A rendered word: the marked characters show the marking colour behind their glyphs, every
// other character shows none.
TEST(TextHighlighter, RenderedMarkFallsOnTheWordAlone) {
    struct Case {
        const char* html;
        size_t word;
    } cases[] = {
        {"Mae&apos;r <b>ŵyn</b> bach yn y tŷ", 1},
        {"Mae&apos;r ŵyn bach yn y <font color=\"#204080\">tŷ</font> mawr", 5},
        {"The <i>little</i> dog ran home", 1},
    };
    for (auto& c : cases) {
        Block block(c.html);
        TextHighlighter h(block.field, block.layer, std::make_shared<SimpleHighlightStyle>(0xFFFF00, 0.3));
        // Words are counted from 0 in the field's plain text, not in the markup. In the first case
        // word 1 is "ŵyn", characters 6 to 8. The optional is dereferenced unchecked, so a case
        // must name a word that exists.
        auto span = *word_span(word_boundaries(split_characters(block.field->text())), c.word);
        h.highlightIndex(static_cast<int>(span.first), static_cast<int>(span.second));
        auto img = Renderer::snapshot(*block.root, 520, 200, Color::white());

        auto on_screen = [&](size_t i) {
            Rect b = *block.field->char_boundaries(i);
            // 40 and 30 are Block's default position; a block placed elsewhere would need its own
            // offset here.
            return Rect{b.x + 40, b.y + 30, b.width, b.height};
        };
        std::vector<Rect> marked;
        for (size_t i = span.first; i <= span.second; ++i) marked.push_back(on_screen(i));
        auto in_marked = [&](int x, int y) {
            for (auto& r : marked)
                if (r.contains({x + 0.5, y + 0.5})) return true;
            return false;
        };
        for (size_t i = 0; i < block.field->length(); ++i) {
            auto box = block.field->char_boundaries(i);
            if (!box) continue;
            Rect r = on_screen(i);
            bool is_marked = i >= span.first && i <= span.second;
            int yellow = 0, plain = 0;
            for (int y = int(r.y); y < int(r.bottom()); ++y)
                for (int x = int(r.x); x < int(r.right()); ++x) {
                    // Neighbouring boxes can share pixels at their edges. Such a pixel may rightly
                    // be yellow, so it is not held against the unmarked character.
                    if (!is_marked && in_marked(x, y)) continue;
                    uint32_t p = img->pixel(x, y);
                    yellow += yellowish(p);
                    plain += white(p);
                }
            if (is_marked) {
                EXPECT_GT(yellow, 0) << c.html << " char " << i;
                // Glyph pixels are neither yellow nor white, so a marked box is judged by having
                // some yellow and no bare white left in it.
                EXPECT_EQ(plain, 0) << c.html << " char " << i;
            } else {
                EXPECT_EQ(yellow, 0) << c.html << " char " << i;
            }
        }
    }
}

// A word that runs over two lines (a line break inside it): one span per line, over exactly its
// characters' boxes there, drawn as a box or a bar under it.
TEST(TextHighlighter, AWordStyleJoinsEachLinesBoxesIntoOneSpan) {
    Block block("Mae'r ŵyn<br>bach yn chwarae");
    const size_t first = 6, last = 13;  // "ŵyn\nbach": the break belongs to the word
    // The smallest rectangle around the boxes of characters from to to, both included. Each of
    // them must have a box, since the optionals are dereferenced unchecked.
    auto span_of = [&](size_t from, size_t to) {
        Rect r = *block.field->char_boundaries(from);
        for (size_t i = from + 1; i <= to; ++i) {
            Rect b = *block.field->char_boundaries(i);
            const double l = std::min(r.x, b.x), t = std::min(r.y, b.y);
            r = {l, t, std::max(r.right(), b.right()) - l, std::max(r.bottom(), b.bottom()) - t};
        }
        return r;  // the layer lies where the field does
    };
    // Character 9 is the line break and is left out: "ŵyn" is 6 to 8 and "bach" is 10 to 13.
    const std::vector<Rect> lines = {span_of(6, 8), span_of(10, 13)};
    for (auto look : {WordHighlightStyle::Look::Box, WordHighlightStyle::Look::Underline}) {
        auto style = std::make_shared<WordHighlightStyle>(0xFFC107, 0.75, look, 6);
        TextHighlighter h(block.field, block.layer, style);
        h.highlightIndex(static_cast<int>(first), static_cast<int>(last));
        EXPECT_EQ(style->spans(block.layer.get()), lines);
        auto* marks = dynamic_cast<const Shape*>(block.layer->child_by_name(WordHighlightStyle::MARKS_NAME));
        ASSERT_TRUE(marks);
        EXPECT_DOUBLE_EQ(marks->alpha(), 0.75);
        // The bounds cover both lines' marks together, so the top is checked against the first
        // line and the bottom against the second.
        Rect drawn = marks->content_bounds();
        if (look == WordHighlightStyle::Look::Box) {
            EXPECT_NEAR(drawn.y, lines[0].y, 1e-9);
            EXPECT_NEAR(drawn.bottom(), lines[1].bottom(), 1e-9);
        } else {
            EXPECT_NEAR(drawn.y, lines[0].bottom(), 1e-9) << "the bars lie under the spans";
            EXPECT_NEAR(drawn.bottom(), lines[1].bottom() + WordHighlightStyle::UNDERLINE_HEIGHT, 1e-9);
        }
        h.clear();
        EXPECT_TRUE(style->spans(block.layer.get()).empty());
        // The Shape itself stays on the layer after clear(); only its drawing is gone, which is
        // why marks can still be read here.
        EXPECT_TRUE(marks->content_bounds().empty());
    }
}
