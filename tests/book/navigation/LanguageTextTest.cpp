/*
 * Looks up labels in a small parsed language document by element name, and checks which text comes
 * back when names repeat, are missing or hold markup.
 */
#include <gtest/gtest.h>

#include "book/navigation/LanguageText.hpp"

using namespace llyfr;
using namespace llyfr::book;

TEST(LanguageText, KeysByElementNameWithCdataKeptAsHtml) {
    auto doc = *XmlDocument::parse(
        "<language>\n"
        "  <lang_lbl>Iaith</lang_lbl>\n"
        "  <support_txt><![CDATA[<b>Cymorth</b> &amp; <font color=\"#ff0000\">mwy</font>]]></support_txt>\n"
        "  <support_txt>the second is never read</support_txt>\n"
        "  <warning_title> </warning_title>\n"
        "</language>\n",
        "xml/language_cy.xml");
    ASSERT_TRUE(doc);
    EXPECT_EQ(LanguageText::get(doc, "lang_lbl"), "Iaith");
    EXPECT_EQ(LanguageText::get(doc, "support_txt"),
              "<b>Cymorth</b> &amp; <font color=\"#ff0000\">mwy</font>");
    // Text of a single space is a value and isn't trimmed away.
    EXPECT_EQ(LanguageText::get(doc, "warning_title"), " ");
    EXPECT_EQ(LanguageText::get(doc, "Game 1"), "") << "names that are no key give nothing";
    // An empty document gives an empty string too, not an error.
    EXPECT_EQ(LanguageText::get(XmlDocument(), "lang_lbl"), "");
    EXPECT_EQ(LanguageText::path("en"), "xml/language_en.xml");
}
