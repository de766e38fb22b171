/*
 * Parses short XML texts held in the code and checks what the nodes report: names, attributes,
 * text and line numbers, and the error for bad input. The path given to parse() serves as a label
 * in where(); the content comes from the string.
 */
#include <gtest/gtest.h>

#include "platform/xml/Xml.hpp"

using namespace llyfr;

TEST(Xml, ElementsAttributesTextAndLines) {
    const char* src =
        "<settings>\n"
        "  <page type=\"BasicPage\" music=\"a.mp3:b.mp3\"/>\n"
        "  <texts>\n"
        "    <text pos_y=\"600\"><![CDATA[Helo <b>Dorrik</b>]]></text>\n"
        "    <text>plain &amp; simple</text>\n"
        "  </texts>\n"
        "</settings>\n";
    auto doc = XmlDocument::parse(src, "swf/story/story_1_cy.xml");
    ASSERT_TRUE(doc);
    auto root = doc->root();
    EXPECT_EQ(root.name(), "settings");
    auto page = root.child("page");
    EXPECT_EQ(page.attribute("type"), "BasicPage");
    EXPECT_EQ(page.attribute("missing"), "");
    // attribute() gives "" for a missing attribute, so attribute_if() is the one that shows it is
    // absent.
    EXPECT_FALSE(page.attribute_if("missing"));
    EXPECT_EQ(page.line(), 2);
    auto texts = root.child("texts").children("text");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text(), "Helo <b>Dorrik</b>");
    EXPECT_EQ(texts[0].line(), 4);
    EXPECT_EQ(texts[1].text(), "plain & simple");
    EXPECT_EQ(texts[1].where(), "swf/story/story_1_cy.xml:5");
    EXPECT_EQ(root.descendant("text").attribute("pos_y"), "600");
    EXPECT_FALSE(root.child("nothing"));
    // A missing child is a node that tests false and can still be asked for attributes, so lookups
    // can be chained without a check at each step.
    EXPECT_EQ(root.child("nothing").attribute("x"), "");
}

TEST(Xml, MalformedGivesLineAndMessage) {
    auto doc = XmlDocument::parse("<a>\n<b>\n</a>", "x.xml");
    ASSERT_FALSE(doc);
    EXPECT_EQ(doc.error().line, 3);
    EXPECT_FALSE(doc.error().message.empty());
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(doc.error().where().rfind("x.xml:3: ", 0), 0u);
    EXPECT_FALSE(XmlDocument::parse("", "empty.xml"));
}

TEST(Xml, NodesOutliveTheDocumentHandle) {
    XmlNode n;
    {
        auto doc = *XmlDocument::parse("<a><b k='v'/></a>", "t.xml");
        // `doc` is destroyed at the closing brace, so `n` must itself keep alive what it reads
        // afterwards.
        n = doc.root().child("b");
    }
    EXPECT_EQ(n.attribute("k"), "v");
}
