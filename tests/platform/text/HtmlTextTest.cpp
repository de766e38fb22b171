/*
 * Checks a parser that turns a small subset of HTML into styled runs of text, and the writer that
 * turns runs back into markup. A table fixes the plain text, the written form and the presence of
 * problems for each input, and a second test feeds in pseudo-random mixtures of fragments. Both
 * lean on one rule: the markup written from parsed runs must parse again to equal runs with no
 * problems, even when the first input was broken.
 */
#include <gtest/gtest.h>

#include "platform/text/HtmlText.hpp"

using namespace llyfr;

namespace {

struct Case {
    const char* html;
    // Line breaks and paragraph edges both become "\n", but a paragraph edge adds none where the
    // text is already at a line start: "a<br><p>b</p>" gives one break, not two, and a closing
    // paragraph at the end gives none.
    const char* plain;
    // Nested sizes are resolved here: +4 inside size 20 is written as 24, while -2 with no size
    // around it stays relative. Results are limited, so 1 with -3 inside gives 0, and +9000 inside
    // +9000 gives +10000.
    const char* normal;  // what the runs write back as
    // Tells only whether problems were reported, not which. A tag left open is no problem, but a
    // closing tag without an opening one is. A bad byte is replaced by U+FFFD silently, while a
    // character reference to an invalid code point is replaced and reported.
    bool problem;
};

// Overlapping tags split into runs: in "<b>a<i>b</b>c</i>" the three letters become bold, bold
// italic and italic. CDATA is taken literally, so an "&amp;" inside it stays five characters and
// is written as "&amp;amp;".
const Case CASES[] = {
    {"<B>bold</B> <i>it</i> <U>u</U>", "bold it u", "<b>bold</b> <i>it</i> <u>u</u>", false},
    {"a&amp;b&lt;c&gt;d&quot;e&apos;f&nbsp;g&#65;&#x42;", "a&b<c>d\"e'f\u00A0gAB",
     "a&amp;b&lt;c&gt;d\"e'f\u00A0gAB", false},
    {"one<br>two<BR/>three</br>four", "one\ntwo\nthree\nfour", "one<br>two<br>three<br>four", false},
    {"<p>a</p><p>b</p>", "a\nb", "a<br>b", false},
    {"x<p>y</p>z", "x\ny\nz", "x<br>y<br>z", false},
    {"a<br><p>b</p>", "a\nb", "a<br>b", false},
    {"<font color=\"#ff0000\" size=\"20\" face=\"DejaVu Serif\">r</font>g", "rg",
     "<font color=\"#FF0000\" size=\"20\" face=\"DejaVu Serif\">r</font>g", false},
    {"<font size='20'>a<font size=+4 color=#00f>b</font></font><font size=\"-2\">c</font>", "abc",
     "<font size=\"20\">a</font><font color=\"#0000FF\" size=\"24\">b</font><font size=\"-2\">c</font>",
     false},
    {"<b>a<i>b</b>c</i>", "abc", "<b>a</b><b><i>b</i></b><i>c</i>", false},
    {"a<!-- note -->b<![CDATA[<b>&amp;]]>", "ab<b>&amp;", "ab&lt;b&gt;&amp;amp;", false},
    {"a\r\nb\rc", "a\nb\nc", "a<br>b<br>c", false},
    {"<b>left open", "left open", "<b>left open</b>", false},
    // What cannot be read goes; the text stays.
    {"<span class=\"x\">keep</span> me", "keep me", "keep me", true},
    {"<textformat leading=\"2\"><p align=\"left\">Hi</p></textformat>", "Hi", "Hi", true},
    {"a</b>b", "ab", "ab", true},
    {"Tom & Jerry", "Tom & Jerry", "Tom &amp; Jerry", true},
    {"&bogus; ok", "&bogus; ok", "&amp;bogus; ok", true},
    {"3 < 5", "3 < 5", "3 &lt; 5", true},
    {"a <b never closed", "a <b never closed", "a &lt;b never closed", true},
    {"<font color=\"red\">x</font>", "x", "x", true},
    {"&#0;&#xD800;", "\uFFFD\uFFFD", "\uFFFD\uFFFD", true},
    {"bad\xFF byte", "bad\uFFFD byte", "bad\uFFFD byte", false},
    {"<font size=\"1\">a<font size=\"-3\">b</font></font>", "ab",
     "<font size=\"1\">a</font><font size=\"0\">b</font>", false},
    {"<font size=\"+9000\"><font size=\"+9000\">a</font></font><font size=\"--5\">b</font>", "ab",
     "<font size=\"+10000\">a</font>b", true},
    // A face is a name on one line, in UTF-8, like the text.
    {"<font face=\"An\xFF\ndika\">x</font>", "x", "<font face=\"An\uFFFD dika\">x</font>", false},
};

}  // namespace

TEST(HtmlText, SubsetTable) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.html);
        HtmlParse p = HtmlText::parse(c.html);
        EXPECT_EQ(HtmlText::plain(p.runs), c.plain);
        EXPECT_EQ(HtmlText::write(p.runs), c.normal);
        EXPECT_EQ(!p.problems.empty(), c.problem);
        // The written form reads back to the very same runs, cleanly.
        HtmlParse again = HtmlText::parse(HtmlText::write(p.runs));
        EXPECT_EQ(again.runs, p.runs);
        EXPECT_TRUE(again.problems.empty());
    }
}

TEST(HtmlText, StylesOfRuns) {
    // The closing font tag ends face and size together, so the second run carries neither.
    HtmlParse p = HtmlText::parse("<font face=\"DejaVu Serif\" size=\"+3\"><u>x</u></font><b>y</b>");
    ASSERT_EQ(p.runs.size(), 2u);
    EXPECT_EQ(p.runs[0].style.face, "DejaVu Serif");
    EXPECT_TRUE(p.runs[0].style.underline);
    // A relative size is kept as such and resolved against the base given here: 12 + 3 = 15. A run
    // without a size, like the second, yields the base itself.
    EXPECT_DOUBLE_EQ(p.runs[0].style.size_in(12), 15);
    EXPECT_TRUE(p.runs[1].style.bold);
    EXPECT_DOUBLE_EQ(p.runs[1].style.size_in(12), 12);
}

// Whatever soup of tags, entities and bytes comes in, what the runs write reads back to the
// same runs without a problem.
TEST(HtmlText, AnyInputWritesBackCleanly) {
    // Many fragments are incomplete on purpose, so that neighbours may join into a valid tag, such
    // as a size opening followed by "9" and a closing quote, or into a broken one. The last size
    // would print as 1 with six significant digits, so writer and parser have to agree on
    // precision.
    const char* tokens[] = {"<b>",
                            "</b>",
                            "<i>",
                            "</u>",
                            "<br>",
                            "<p>",
                            "</p>",
                            "<font size=\"",
                            "<font color=\"#",
                            "face='",
                            "\">",
                            "</font>",
                            "&amp;",
                            "&#",
                            "&#x",
                            ";",
                            "&",
                            "<",
                            ">",
                            "<!--",
                            "-->",
                            "<![CDATA[",
                            "]]>",
                            "\"",
                            "=",
                            "a",
                            "ŵ",
                            "w\u0302",
                            " ",
                            "\r\n",
                            "\xFF",
                            "9",
                            "-",
                            "+",
                            "<span>",
                            "</",
                            "/>",
                            "\t",
                            "<font size=\"1.0000001\">"};
    // A fixed seed gives the same 500 inputs on every run, so a failure can be repeated.
    uint32_t seed = 12345;
    // A linear congruential generator; it relies on unsigned arithmetic wrapping at 32 bits.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 500; ++round) {
        std::string html;
        // Joins 0 to 29 fragments, so empty input can occur as well. The shift drops the lowest
        // bits, which repeat in short cycles in this kind of generator.
        for (uint32_t k = next() % 30; k > 0; --k) html += tokens[(next() >> 8) % std::size(tokens)];
        HtmlParse p = HtmlText::parse(html);
        HtmlParse again = HtmlText::parse(HtmlText::write(p.runs));
        ASSERT_EQ(again.runs, p.runs) << html;
        ASSERT_TRUE(again.problems.empty()) << html;
    }
}
