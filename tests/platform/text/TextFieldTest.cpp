/*
 * Checks a text field by its measurements, by the pixels it draws and by its response to input.
 * Layout tests compare character rectangles, line indexes and scroll positions with the expected
 * geometry, and ink tests draw the field into an image and inspect its pixels. Editing tests place
 * a field on a platform's stage, send taps, text and keys through the platform's input, and step
 * it before reading text, caret and change count. Character indexes count code points, so a letter
 * and its combining mark take two.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Platform.hpp"
#include "platform/core/Utf8.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/text/TextField.hpp"
#include "platform/text/TextLayout.hpp"

using namespace llyfr;

namespace {

// A pixel holds alpha in its top byte and red in the next one. Colour is premultiplied, so pure
// red at any coverage has red equal to alpha.
struct Pixels {
    std::shared_ptr<Image> img;
    int w = 0, h = 0;
    uint32_t at(int x, int y) const { return img->pixel(x, y); }
    int red(int x, int y) const { return (at(x, y) >> 16) & 0xFF; }
    int alpha(int x, int y) const { return at(x, y) >> 24; }
};

// The field drawn by the renderer at its own origin, on nothing.
Pixels render(const TextField& f) {
    Pixels p;
    // Rounded up so that a fractional box size doesn't cut off the last column or row.
    p.w = static_cast<int>(std::ceil(f.box_width()));
    p.h = static_cast<int>(std::ceil(f.box_height()));
    p.img = Renderer::snapshot(f, p.w, p.h, Color::transparent());
    return p;
}

// The same text with characters [from, to) in red and all others in blue. Colour does not
// change shaping, so the layout stays the one being measured.
std::string red_range(const std::string& html, size_t from, size_t to) {
    std::vector<TextRun> out;
    // Counts code points across all runs, not within one, so that it matches the field's character
    // indexes.
    size_t k = 0;
    for (const TextRun& r : HtmlText::parse(html).runs) {
        for (size_t pos = 0; pos < r.text.size(); ++k) {
            size_t start = pos;
            // Moves pos past one whole code point; the bytes from start to pos are then that
            // character, however many it has.
            utf8::decode(r.text, pos);
            TextStyle s = r.style;
            s.color = (k >= from && k < to) ? Color::rgb(0xFF0000) : Color::rgb(0x0000FF);
            HtmlText::append(out, std::string_view(r.text).substr(start, pos - start), s);
        }
    }
    return HtmlText::write(out);
}

struct Sample {
    const char* name;
    const char* html;
    double size, box_w, box_h;
    // Guards the sample itself: if the text stopped wrapping, the test would no longer cover
    // several lines.
    int min_lines;
};

const Sample SAMPLES[] = {
    {"english", "The quick brown fox jumps over the lazy dog, quietly.", 24, 300, 200, 2},
    {"welsh", "Mae&apos;r ddraig yn hedfan dros y tŷ. Ŵyn bach: ŵ ŷ â ê î ô û Ŵ Ŷ Â Ê", 24, 300, 240, 3},
    {"combining", "w\u0302yn a\u0302 y\u0302", 28, 300, 60, 1},
    {"html",
     "<p>Once <b>upon</b> a <i>time</i>,</p><p><font size=\"30\">big</font> <u>under</u>"
     "<br>and <font face=\"DejaVu Serif\" color=\"#00AA00\">serif</font></p>",
     20, 320, 200, 3},
};

}  // namespace

// Each character's rectangle holds every pixel its grapheme inks, and no character shows ink
// without a rectangle.
TEST(TextField, CharRectsCoverTheirInk) {
    for (const Sample& s : SAMPLES) {
        SCOPED_TRACE(s.name);
        TextField f;
        f.set_size(s.box_w, s.box_h);
        f.set_font("", s.size);
        f.set_word_wrap(true);
        f.set_html_text(s.html);
        ASSERT_GE(f.num_lines(), s.min_lines);
        const size_t n = f.length();
        size_t checked = 0;
        for (size_t i = 0; i < n; ++i) {
            const TextLayout& l = f.layout();
            size_t g0 = i, g1 = i + 1;
            while (g0 > 0 && !l.is_caret_stop(g0)) --g0;
            while (g1 < n && !l.is_caret_stop(g1)) ++g1;
            std::string html = red_range(s.html, g0, g1);
            f.set_html_text(html);
            std::optional<Rect> r = f.char_boundaries(i);
            Pixels p = render(f);
            int red = 0, outside = 0;
            Point first_outside;
            for (int y = 0; y < p.h; ++y)
                for (int x = 0; x < p.w; ++x) {
                    // Any trace of red counts, so the soft edges of the glyphs are held to the
                    // rectangle too.
                    if (p.red(x, y) == 0) continue;
                    ++red;
                    // The whole pixel square, from x to x + 1, has to lie inside. Without a
                    // rectangle every red pixel counts as outside.
                    if (!r || x < r->x || x + 1 > r->right() || y < r->y || y + 1 > r->bottom()) {
                        if (outside++ == 0) first_outside = {double(x), double(y)};
                    }
                }
            EXPECT_EQ(outside, 0) << "index " << i << " of \"" << f.text() << "\": pixel " << first_outside.x
                                  << "," << first_outside.y << " outside " << (r ? r->x : -1) << ","
                                  << (r ? r->y : -1) << " " << (r ? r->width : 0) << "x"
                                  << (r ? r->height : 0);
            // Takes just the first byte, which is enough to tell a space or line break, as UTF-8
            // never uses those values inside longer characters.
            char32_t c = f.text()[l.byte_of(i)];
            if (c != ' ' && c != '\n') {
                EXPECT_GT(red, 0) << "index " << i;
                EXPECT_TRUE(r.has_value()) << "index " << i;
                ++checked;
            }
            if (c == '\n') {
                EXPECT_FALSE(r.has_value());
            }
        }
        // Keeps the test from passing with hardly any character examined.
        EXPECT_GT(checked, n / 2);
    }
}

// Boxes follow the text: left to right along a line, one line height tall, lines below lines.
TEST(TextField, CharRectsRunAlongLines) {
    TextField f;
    f.set_size(300, 200);
    f.set_font("", 24);
    f.set_word_wrap(true);
    f.set_text("Mae'r ddraig yn hedfan dros y tŷ a'r ŵyn bach");
    // With a single line, the check that lines lie below one another would never run.
    ASSERT_GE(f.num_lines(), 2);
    std::optional<Rect> prev;
    int prev_line = -1;
    for (size_t i = 0; i < f.length(); ++i) {
        auto r = f.char_boundaries(i);
        if (f.text()[f.layout().byte_of(i)] == ' ' && !r) continue;  // a space at a wrap takes no room
        ASSERT_TRUE(r) << i;
        int line = f.line_index_of_char(i);
        // The height must lie between one and two times the font size of 24.
        EXPECT_GE(r->height, 24) << i;
        EXPECT_LE(r->height, 48) << i;
        if (prev && line == prev_line) {
            EXPECT_GE(r->x, prev->x) << i;
            EXPECT_LE(prev->right() - r->x, 2) << i;  // only ink may overhang a neighbour
            EXPECT_EQ(r->y, prev->y) << i;
        } else if (prev) {
            EXPECT_GE(r->y, prev->bottom() - 2) << i;
        }
        // A skipped space doesn't get here, so the next character is compared with the last one
        // that had a box.
        prev = r;
        prev_line = line;
    }
    // The index just past the last character has no box.
    EXPECT_FALSE(f.char_boundaries(f.length()));
}

TEST(TextField, CombiningMarkSharesItsLettersBox) {
    TextField f;
    f.set_size(200, 50);
    f.set_font("", 24);
    f.set_text("w\u0302y");
    ASSERT_EQ(f.length(), 3u);
    auto base = f.char_boundaries(0), mark = f.char_boundaries(1), next = f.char_boundaries(2);
    ASSERT_TRUE(base && mark && next);
    EXPECT_EQ(*base, *mark);
    // The following letter may start at most one pixel inside the shared box.
    EXPECT_LE(base->right(), next->x + 1);
}

TEST(TextField, WelshLettersAreDrawnInAndika) {
    TextField f;
    f.set_text("ŵ ŷ â ê î ô û Ŵ Ŷ");
    // Letters sit at even indexes with single spaces between, so steps of two visit just the
    // letters.
    for (size_t i = 0; i < f.length(); i += 2) EXPECT_EQ(f.layout().family_at(i), "Andika") << i;
}

TEST(TextField, AlignmentPlacesTheLineInTheBox) {
    const double W = 300;
    for (auto align : {TextAlign::Left, TextAlign::Center, TextAlign::Right}) {
        for (bool wrap : {false, true}) {
            TextField f;
            f.set_size(W, 40);
            f.set_font("", 20);
            f.set_word_wrap(wrap);
            f.set_align(align);
            f.set_text("abc");
            auto a = f.char_boundaries(0), c = f.char_boundaries(2);
            ASSERT_TRUE(a && c);
            double left_gap = a->x, right_gap = W - c->right();
            // Alignment and wrapping folded into one number, to tell the six combinations apart in
            // a failure.
            SCOPED_TRACE(static_cast<int>(align) * 2 + wrap);
            switch (align) {
                case TextAlign::Left:
                    EXPECT_NEAR(left_gap, TextField::GUTTER, 1);
                    break;
                case TextAlign::Right:
                    EXPECT_NEAR(right_gap, TextField::GUTTER, 1.5);
                    break;
                default:
                    EXPECT_NEAR(left_gap, right_gap, 1.5);
            }
        }
    }
}

TEST(TextField, JustifiedLinesReachTheRightEdge) {
    // The two fields differ only in alignment, so the left-aligned one serves as reference for the
    // line that isn't stretched.
    auto make = [](TextAlign a) {
        auto f = std::make_unique<TextField>();
        f->set_size(200, 200);
        f->set_font("", 18);
        f->set_word_wrap(true);
        f->set_align(a);
        f->set_text("one two three four five six seven eight nine ten eleven");
        return f;
    };
    auto f = make(TextAlign::Justify), left = make(TextAlign::Left);
    ASSERT_GE(f->num_lines(), 3);
    // The last letter of each line but the last ends at the right gutter.
    for (int line = 0; line + 1 < f->num_lines(); ++line) {
        // Walks to the last character of the line, stopping when the next index no longer belongs
        // to it, then steps back over spaces at the wrap, which don't count towards the right
        // edge.
        size_t i = 0;
        while (f->line_index_of_char(i) < line || (f->line_index_of_char(i + 1) == line)) ++i;
        while (f->text()[i] == ' ') --i;
        EXPECT_NEAR(f->char_boundaries(i)->right(), 200 - TextField::GUTTER, 1.5) << line;
    }
    // The last line stays as a left-aligned one.
    size_t last = f->length() - 1;
    EXPECT_EQ(f->char_boundaries(last), left->char_boundaries(last));
}

TEST(TextField, ScrolledLinesHaveNoRects) {
    TextField f;
    f.set_font("", 20);
    f.set_text("a\nb\nc\nd\ne");
    // All five lines have the same height, so a fifth of the text height is one line.
    double line = f.text_height() / 5;
    // Room for exactly two lines between the gutters. Scroll positions count from 1, so the last
    // one is 5 - 2 + 1 = 4, whereas line indexes count from 0. The letters are at even character
    // indexes and the breaks at odd ones.
    f.set_size(100, 2 * line + 2 * TextField::GUTTER);
    EXPECT_EQ(f.num_lines(), 5);
    EXPECT_EQ(f.scroll_v(), 1);
    EXPECT_EQ(f.bottom_scroll_v(), 2);
    EXPECT_EQ(f.max_scroll_v(), 4);
    EXPECT_TRUE(f.char_boundaries(2));   // "b"
    EXPECT_FALSE(f.char_boundaries(1));  // a line break has no box
    EXPECT_FALSE(f.char_boundaries(4));  // "c" is below the box
    EXPECT_EQ(f.line_index_of_char(8), 4);
    // Index 9 is the length of the text, past the last character, and belongs to no line.
    EXPECT_EQ(f.line_index_of_char(9), -1);

    // Values beyond the end are limited to the last position, 4. Lines "d" and "e" then fill the
    // box, and "c" has moved out above it.
    f.set_scroll_v(99);
    EXPECT_EQ(f.scroll_v(), 4);
    EXPECT_FALSE(f.char_boundaries(4));
    auto d = f.char_boundaries(6);
    ASSERT_TRUE(d);
    EXPECT_NEAR(d->y, TextField::GUTTER, 1);
    EXPECT_TRUE(f.char_boundaries(8));
}

TEST(TextField, MalformedHtmlShowsTheTextAndLogsOnce) {
    std::vector<std::string> lines;
    // The sink writes into the vector by reference; declared after it, the sink goes away first.
    LogSinkScope sink([&](std::string_view l) { lines.emplace_back(l); });
    TextField f;
    f.set_name("bubble_txt");
    f.set_html_text("<span>Helo</span> <b>byd</b>");
    // Setting the same markup again must not add a second log line.
    f.set_html_text("<span>Helo</span> <b>byd</b>");
    EXPECT_EQ(f.text(), "Helo byd");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("bubble_txt"), std::string::npos);
    EXPECT_NE(lines[0].find("<span>"), std::string::npos);
    f.set_html_text("<p>fine</p>");
    EXPECT_EQ(lines.size(), 1u);
}

TEST(TextField, ColourSizeAndHtmlSetting) {
    TextField f;
    // Plain text is never read as markup, so its "<" comes back escaped.
    f.set_text("a < b");
    EXPECT_EQ(f.html_text(), "a &lt; b");
    f.set_html_text("<font size=\"40\">A</font>a");
    EXPECT_EQ(f.text(), "Aa");
    auto big = f.char_boundaries(0), small = f.char_boundaries(1);
    ASSERT_TRUE(big && small);
    EXPECT_GT(big->width, 1.5 * small->width);

    // The field's colour draws the text that markup does not colour.
    f.set_size(60, 60);
    f.set_text_color(Color::rgb(0xFF0000));
    Pixels p = render(f);
    // Counts a pixel as red when red equals alpha and green and blue are zero. A half-covered edge
    // pixel such as 0x80800000 therefore passes, and any other visible colour lands in the second
    // count.
    int red = 0, other = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (p.alpha(x, y) > 0)
                (p.red(x, y) == p.alpha(x, y) && (p.at(x, y) & 0xFFFF) == 0 ? red : other)++;
    EXPECT_GT(red, 50);
    EXPECT_EQ(other, 0);
}

// [SECTION] input fields

namespace {

// The field covers 100 to 300 across and 100 to 140 down on the stage, so a tap at (150, 110) hits
// it. The listener captures the fixture's address, so the fixture has to stay where it was built.
struct InputFixture {
    Platform p;
    std::shared_ptr<TextField> f = std::make_shared<TextField>();
    int changes = 0;
    InputFixture() {
        f->set_size(200, 40);
        f->set_position(100, 100);
        f->set_input(true);
        p.stage().add_child(f);
        f->add_event_listener(TextField::CHANGE, [this](Event&) { ++changes; });
    }
    void tap(double x, double y) {
        p.input().press({x, y});
        p.input().release({x, y});
        p.step();
    }
    // Sends the whole string as one text event, which is why several characters may amount to a
    // single change.
    void type(const char* s) {
        p.input().text(s);
        p.step();
    }
    void key(const char* k) {
        p.input().key_down(k);
        p.step();
    }
};

}  // namespace

TEST(TextField, DigitsOnlyFieldTakes12AndRefusesA) {
    InputFixture t;
    t.f->set_restrict_digits(true);
    t.type("1");  // not focused yet: the stage hears it, the field does not
    EXPECT_EQ(t.f->text(), "");
    t.tap(150, 110);
    EXPECT_TRUE(t.f->has_focus());
    t.type("1");
    t.type("2");
    t.type("a");
    EXPECT_EQ(t.f->text(), "12");
    // The refused letter changes nothing and so raises no change event.
    EXPECT_EQ(t.changes, 2);
    // One event with a refused letter in the middle: the 3 and the 4 are kept, and the field
    // reports one change.
    t.type("3b4");
    EXPECT_EQ(t.f->text(), "1234");
    EXPECT_EQ(t.changes, 3);
}

TEST(TextField, KeyboardEditing) {
    InputFixture t;
    t.f->set_max_chars(5);
    t.tap(150, 110);
    t.type("abc");
    // The caret stands at 3 after typing; two steps left bring it to 1, so the X lands between "a"
    // and "b".
    t.key("Left");
    t.key("Left");
    t.type("X");
    EXPECT_EQ(t.f->text(), "aXbc");
    t.key("Home");
    t.key("Delete");
    EXPECT_EQ(t.f->text(), "Xbc");
    t.key("End");
    t.key("BackSpace");
    EXPECT_EQ(t.f->text(), "Xb");
    t.type("ŵŷ\nzz");  // single line: no line break; then full at five
    EXPECT_EQ(t.f->text(), "Xbŵŷz");
    t.key("Return");
    EXPECT_EQ(t.f->text(), "Xbŵŷz");
    // The five edits are "abc", "X", the Delete, the BackSpace and the last typed text. Return has
    // no effect in a single-line field and isn't counted.
    EXPECT_EQ(t.changes, 5);
    t.key("Right");  // moving the caret is no edit
    EXPECT_EQ(t.changes, 5);
}

TEST(TextField, TapPutsTheCaretWhereTapped) {
    InputFixture t;
    t.f->set_font("", 20);
    t.f->set_text("abcdef");
    t.tap(100 + 1, 110);
    EXPECT_EQ(t.f->caret_index(), 0u);
    auto d = t.f->char_boundaries(3);
    // Character boxes are in the field's own coordinates, so its stage position of 100 is added.
    // One pixel into "d" is still nearer its left side, which puts the caret before it, at 3.
    t.tap(100 + d->x + 1, 110);
    EXPECT_EQ(t.f->caret_index(), 3u);
    // Still inside the box but beyond the last letter, so the caret goes to the end of the text.
    t.tap(100 + 199, 110);
    EXPECT_EQ(t.f->caret_index(), 6u);
}

TEST(TextField, CaretShowsOnlyWithFocus) {
    InputFixture t;
    // The field holds no text, so any visible pixel can only come from the caret.
    auto inked = [&] {
        Pixels p = render(*t.f);
        int n = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) n += p.alpha(x, y) > 0;
        return n;
    };
    EXPECT_EQ(inked(), 0);
    t.tap(150, 110);
    EXPECT_GT(inked(), 5);
    t.p.stage().set_focus(nullptr);
    EXPECT_EQ(inked(), 0);
}

// A text block far longer than any page needs: cut at a grapheme boundary to MAX_CHARS, logged
// once with where it came from, and measured without overflowing: along one long line, each
// character's box lies right of the one before, however far along.
TEST(TextField, OverlongTextIsCutAtAGraphemeAndStillMeasured) {
    // Letters with a combining circumflex; the limit falls between a letter and its mark.
    std::string text = "xyz";
    // Each round adds five code points: two letters, their two marks and a space. With the three
    // letters in front that makes 260003.
    for (int i = 0; i < 52000; ++i) text += "w\u0302y\u0302 ";
    const size_t count = utf8::count(text);
    ASSERT_EQ(TextField::MAX_CHARS % 5, 1u);
    struct Case {
        bool wrap;
        double size;
    };
    for (Case c : {Case{true, 24}, Case{false, 200}}) {
        SCOPED_TRACE(std::string(c.wrap ? "wrapped " : "one line ") + std::to_string(c.size));
        std::vector<std::string> lines;
        LogSinkScope sink([&](std::string_view l) { lines.emplace_back(l); });
        TextField f;
        f.set_name("bubble_txt");
        // Without wrapping the box is made enormous, so that the far end of the single line still
        // lies inside it and has rectangles.
        f.set_size(c.wrap ? 600 : 1e9, 1e9);
        f.set_word_wrap(c.wrap);
        f.set_font_size(c.size);
        // The name is set earlier because the message logged from here contains it; the second
        // argument is the source position the message gives.
        f.set_html_text(text, "swf/story/story_1_cy.xml:12");
        EXPECT_EQ(f.length(), TextField::MAX_CHARS - 1);
        EXPECT_EQ(f.text().substr(f.text().size() - 3), "w\u0302");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("swf/story/story_1_cy.xml:12: "), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("bubble_txt"), std::string::npos) << lines[0];
        // The log gives the length before the cut, not the length kept.
        EXPECT_NE(lines[0].find(std::to_string(count) + " characters"), std::string::npos) << lines[0];
        if (c.wrap) {
            EXPECT_GT(f.num_lines(), 500);
            continue;
        }
        std::optional<Rect> prev;
        // Only the last 600 characters are measured, where the distances along the line are
        // greatest.
        for (size_t i = f.length() - 600; i < f.length(); ++i) {
            auto r = f.char_boundaries(i);
            if (!r) continue;  // spaces at the end of nothing, marks share their letter's box
            // An equal x is accepted because a mark has the same box as its letter.
            if (prev && r->x != prev->x) {
                EXPECT_GT(r->x, prev->x) << "index " << i;
            }
            prev = r;
        }
        ASSERT_TRUE(prev);
        // Confirms that the boxes checked really lie far along, beyond 100000 units, where an
        // overflow would show.
        EXPECT_GT(prev->x, 1e5);
    }
}
