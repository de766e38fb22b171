/*
 * Checks how read-along settings are taken from XML and how ReadAlong reports menus opening and
 * closing. The parsing tests pass a fragment through read and compare both the options and the
 * warnings, because an unusable value is reported and replaced by a plain default while reading
 * goes on. The last test needs no XML and counts the events raised by a ReadAlong object.
 */
#include <gtest/gtest.h>

#include "book/settings/ReadAlong.hpp"

using namespace llyfr;
using namespace llyfr::book;

namespace {

ReadAlongReading read(const std::string& elements) {
    auto doc = XmlDocument::parse("<settings>\n" + elements + "\n</settings>", "xml/settings.xml");
    EXPECT_TRUE(doc);
    return read_read_along(*doc);
}

}  // namespace

TEST(ReadAlong, SwitchesAreOnOnlyForAnExactYes) {
    // Each unusable attribute warns by itself: "Yes" and "true" give two warnings and leave both
    // switches off, while "no" is accepted silently. Of two read_along elements the first counts,
    // so duck stays on, and the second brings one warning instead of its word_tap.
    struct Case {
        const char* xml;
        bool word_tap, read_to_me, duck;
        size_t warnings;
    } cases[] = {
        {"", false, false, false, 0},
        {R"(<read_along word_tap="yes" read_to_me="yes" duck="yes"/>)", true, true, true, 0},
        {R"(<read_along word_tap="yes" duck="no"/>)", true, false, false, 0},
        {R"(<read_along word_tap="Yes" read_to_me="true"/>)", false, false, false, 2},
        {R"(<read_along loud="yes"/>)", false, false, false, 1},
        {R"(<read_along duck="yes"/><read_along word_tap="yes"/>)", false, false, true, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.xml);
        auto r = read(c.xml);
        EXPECT_EQ(r.options.word_tap, c.word_tap);
        EXPECT_EQ(r.options.read_to_me, c.read_to_me);
        EXPECT_EQ(r.options.duck, c.duck);
        EXPECT_EQ(r.warnings.size(), c.warnings);
        for (auto& w : r.warnings) EXPECT_EQ(w.line, 2);
    }
}

TEST(ReadAlong, AHighlightReadsWholeOrFallsBackToThePlainMarksWithOneWarning) {
    using Style = HighlightLook::Style;
    // Attributes left out take 0xFFFF00, 0.3, box and 0. One bad attribute discards the whole
    // element, good ones included, and only one warning is given: with alpha 1.5 and radius -2 it
    // names alpha.
    struct Case {
        const char* xml;
        bool looked;  // false: the plain marks
        uint32_t colour;
        double alpha;
        Style style;
        double radius;
        const char* warning;  // a part of the one warning; null: none
    } cases[] = {
        {"", false, 0, 0, Style::Box, 0, nullptr},
        {R"(<highlight colour="#FFC107" alpha="0.75" style="box" radius="6"/>)", true, 0xFFC107, 0.75,
         Style::Box, 6, nullptr},
        {R"(<highlight style="underline"/>)", true, 0xFFFF00, 0.3, Style::Underline, 0, nullptr},
        {R"(<highlight colour="#ffc107"/>)", true, 0xFFC107, 0.3, Style::Box, 0, nullptr},
        {R"(<highlight colour="yellow"/>)", false, 0, 0, Style::Box, 0, "colour \"yellow\" is not #RRGGBB"},
        {R"(<highlight colour="#FFC10"/>)", false, 0, 0, Style::Box, 0, "#RRGGBB"},
        {R"(<highlight alpha="1.5" radius="-2"/>)", false, 0, 0, Style::Box, 0, "alpha \"1.5\""},
        {R"(<highlight alpha="nan"/>)", false, 0, 0, Style::Box, 0, "alpha"},
        {R"(<highlight style="circle"/>)", false, 0, 0, Style::Box, 0, "style \"circle\""},
        {R"(<highlight radius="1e9"/>)", false, 0, 0, Style::Box, 0, "radius"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.xml);
        auto r = read(c.xml);
        // An assertion rather than an expectation, because the lines below dereference the
        // optional.
        ASSERT_EQ(r.options.highlight.has_value(), c.looked);
        if (c.looked) {
            EXPECT_EQ(r.options.highlight->colour, c.colour);
            EXPECT_DOUBLE_EQ(r.options.highlight->alpha, c.alpha);
            EXPECT_EQ(r.options.highlight->style, c.style);
            EXPECT_DOUBLE_EQ(r.options.highlight->radius, c.radius);
        }
        if (c.warning) {
            ASSERT_EQ(r.warnings.size(), 1u);
            EXPECT_NE(r.warnings[0].message.find(c.warning), std::string::npos) << r.warnings[0].message;
            EXPECT_NE(r.warnings[0].message.find("the plain marks are used"), std::string::npos);
        } else {
            EXPECT_TRUE(r.warnings.empty());
        }
    }
}

TEST(ReadAlong, MenusOpeningAndClosingAreAnnounced) {
    ReadAlong hub;
    int changes = 0;
    auto c = hub.add_event_listener(ReadAlong::MENU_CHANGE, [&](Event&) { ++changes; });
    hub.set_menu_open(true);
    hub.set_menu_open(true);
    EXPECT_TRUE(hub.menu_open());
    hub.set_menu_open(false);
    // Three calls but two events: setting the menu open when it is already open announces nothing.
    EXPECT_EQ(changes, 2);
}
