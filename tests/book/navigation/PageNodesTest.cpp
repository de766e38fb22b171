/*
 * Checks how a settings XML becomes a catalogue of pages grouped by menu, and which left
 * neighbour, right neighbour and number the current page is then given. Expectations for the
 * shipped file sit in a table: each case gets a freshly initialised PageNodes, makes its earlier
 * pages current, then its own page, and runs its queries in order on that one object. The order
 * matters, because for a page outside the catalogue a query can move the stored position that
 * later queries start from.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "book/navigation/PageNodes.hpp"

using namespace llyfr;
using namespace llyfr::book;

namespace {

XmlDocument shipped_settings() {
    std::ifstream in(std::string(LLYFR_TEST_DATA) + "/navigation/settings.xml");
    std::stringstream ss;
    ss << in.rdbuf();
    auto doc = XmlDocument::parse(ss.str(), "xml/settings.xml");
    // A parse failure is recorded without stopping the test, and an empty document is returned in
    // its place.
    EXPECT_TRUE(doc) << doc.error().where();
    return doc.value_or({});
}

enum Query { Left, Right, Num };
using Answer = std::string;  // "" for nothing; numbers as text
constexpr const char* NOTHING = "";

struct Step {
    Query query;
    Answer expected;
};

struct Case {
    const char* name;
    std::vector<std::string> seen_before;  // pages made current (and located) first
    std::string current;
    std::vector<Step> steps;
};

// Turns all three kinds of answer into text so that one table column can hold them: a missing
// neighbour becomes the empty string and a number its decimal digits.
std::string ask(PageNodes& nodes, Query q) {
    switch (q) {
        case Left:
            return nodes.get_left_page().value_or(NOTHING);
        case Right:
            return nodes.get_right_page().value_or(NOTHING);
        case Num:
            return std::to_string(nodes.current_page_num());
    }
    return "?";
}

}  // namespace

TEST(PageNodes, ShippedConfigurationCatalogue) {
    PageNodes nodes;
    nodes.init(shipped_settings());
    // Fatal on a wrong count, because the lines below index the categories directly.
    ASSERT_EQ(nodes.page_array.size(), 4u);
    EXPECT_EQ(nodes.page_array[0].size(), 7u);
    EXPECT_EQ(nodes.page_array[0].front(), "swf/games/game_1");
    EXPECT_EQ(nodes.page_array[0].back(), "swf/games/puzzle_3");
    EXPECT_EQ(nodes.page_array[1], (std::vector<std::string>{"swf/create/create_1", "swf/create/create_2",
                                                             "swf/create/create_3"}));
    ASSERT_EQ(nodes.page_array[2].size(), 13u);
    EXPECT_EQ(nodes.page_array[2][0], "swf/story/title");
    EXPECT_EQ(nodes.page_array[2][4], "swf/story/story_4");
    EXPECT_EQ(nodes.page_array[2][12], "swf/story/bones");
    EXPECT_TRUE(nodes.page_array[3].empty());  // about_screen has no element
    EXPECT_EQ(nodes.category_control.size(), 4u);
    // init alone chooses no category; the index stays at -1 until a page is looked up.
    EXPECT_EQ(nodes._current_category, -1);
    for (auto& cat : nodes.page_array)
        for (auto& p : cat) {
            EXPECT_NE(p, "swf/story/clock") << "hidden entries stay out";
            EXPECT_EQ(p.find("watch"), std::string::npos) << "commented-out entries stay out";
        }
}

TEST(PageNodes, NeighboursAndNumbersOfTheShippedConfiguration) {
    // Numbers count from 0 within a category: title is 0, story_1 is 1, story_10 is 10, end is 11
    // and bones is 12. The first and last page of a category have nothing beyond them, even when
    // another category follows.
    const std::vector<Case> cases = {
        {"first story page",
         {},
         "swf/story/story_1",
         {{Left, "swf/story/title"}, {Right, "swf/story/story_2"}, {Num, "1"}}},
        {"title", {}, "swf/story/title", {{Left, NOTHING}, {Right, "swf/story/story_1"}, {Num, "0"}}},
        {"bones, last of its menu",
         {},
         "swf/story/bones",
         {{Left, "swf/story/end"}, {Right, NOTHING}, {Num, "12"}}},
        {"last game", {}, "swf/games/puzzle_3", {{Left, "swf/games/puzzle_2"}, {Right, NOTHING}, {Num, "6"}}},
        {"first game", {}, "swf/games/game_1", {{Left, NOTHING}, {Right, "swf/games/game_2"}}},
        {"categories are not joined",
         {},
         "swf/create/create_3",
         {{Right, NOTHING}, {Left, "swf/create/create_2"}}},
        {"repeated queries on a catalogued page do not move",
         {},
         "swf/story/story_5",
         {{Left, "swf/story/story_4"},
          {Left, "swf/story/story_4"},
          {Right, "swf/story/story_6"},
          {Right, "swf/story/story_6"},
          {Num, "5"},
          {Left, "swf/story/story_4"}}},
        {"start page before any catalogued page",
         {},
         "swf/intro/intro",
         {{Left, NOTHING},
          {Num, "0"},
          {Right, "swf/games/game_1"},
          {Right, "swf/games/game_2"},
          {Right, "swf/games/game_3"},
          {Left, "swf/games/game_2"}}},
        {"seed clock after bones walks back from the stored position",
         {"swf/story/bones"},
         "swf/story/clock_game",
         {{Num, "12"}, {Left, "swf/story/end"}, {Left, "swf/story/story_10"}, {Num, "12"}}},
        {"outside the catalogue the right walk ends one past the last page",
         {"swf/create/create_2"},
         "swf/intro/intro",
         {{Right, "swf/create/create_3"}, {Right, NOTHING}, {Right, NOTHING}, {Left, "swf/create/create_3"}}},
        {"the hidden seed clock entry is not catalogued",
         {"swf/story/story_3"},
         "swf/story/clock",
         {{Num, "3"}, {Left, "swf/story/story_2"}}},
    };
    auto settings = shipped_settings();
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageNodes nodes;
        nodes.init(settings);
        for (auto& p : c.seen_before) {
            nodes.set_current_page(p);
            // The result is dropped; the call is made to locate the page. After bones the stored
            // position is 12, so for clock_game two Left queries give entries 11 and 10, while the
            // number still reads 12.
            nodes.current_page_num();
        }
        nodes.set_current_page(c.current);
        // Steps share one object, so a failure early in a walk can shift the later ones. In the
        // right walk, create_2 is entry 1: Right gives entry 2, two more give nothing, and Left
        // gives entry 2 again, which shows the position stopping at 3.
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(ask(nodes, c.steps[i].query), c.steps[i].expected) << "step " << i;
    }
}

TEST(PageNodes, ConfigurationsTheShippedFileDoesNotHave) {
    // The result is dereferenced unchecked, so the texts passed here must be well-formed XML.
    auto parse = [](const char* text) { return *XmlDocument::parse(text, "settings.xml"); };
    {
        SCOPED_TRACE("no visible menu: nothing anywhere, no crash");
        PageNodes nodes;
        // The submenu does list p1, but its only button is hidden, so p1 belongs to no category
        // and its number falls back to 0.
        nodes.init(
            parse("<settings><menu_buttons><button visible='no' submenu_node='a'/></menu_buttons>"
                  "<a><page path='p1'/></a></settings>"));
        nodes.set_current_page("p1");
        EXPECT_FALSE(nodes.get_right_page());
        EXPECT_FALSE(nodes.get_left_page());
        EXPECT_EQ(nodes.current_page_num(), 0);
    }
    {
        SCOPED_TRACE("a page in two menus belongs to the later one; visible='no' hides");
        PageNodes nodes;
        nodes.init(
            parse("<settings><menu_buttons><button visible='yes' submenu_node='a'/>"
                  "<button visible='yes' submenu_node='b'/></menu_buttons>"
                  "<a><page path='x'/><page path='h' visible='no'/><page path='s' visible='yes'/></a>"
                  "<b><page path='y'/><page path='x'/></b></settings>"));
        // An entry without a visible attribute counts as shown, so x stays beside s and only h is
        // dropped.
        EXPECT_EQ(nodes.page_array[0], (std::vector<std::string>{"x", "s"}));
        nodes.set_current_page("x");
        // x is entry 0 of the first menu and entry 1 of the second. Only the second place gives it
        // a left neighbour, so y proves which one was used.
        EXPECT_EQ(nodes.get_left_page().value_or(""), "y");
        EXPECT_EQ(nodes._current_category, 1);
    }
}
