/*
 * Checks two helpers for the list of apps: cache_path, which turns a web address into a short
 * relative path, and AppList::parse, which reads the list from XML. Both return either a value or
 * an error text. The parser is lenient within a list, where oddities become notes beside the
 * result, and strict about the document, where a foreign root or broken XML is an error.
 */
#include <gtest/gtest.h>

#include "book/files/AppList.hpp"
#include "book/files/CachePath.hpp"

using namespace llyfr;
using namespace llyfr::book;

TEST(CachePath, TheLastTwoSegmentsOfThePathOrNone) {
    struct Case {
        const char* url;
        const char* path;  // null: none
    };
    const Case cases[] = {
        {"https://apps.example.org/xml/applist_en.xml", "xml/applist_en.xml"},
        {"http://127.0.0.1:8080/a/b/img/coed_144.png?v=2#top", "img/coed_144.png"},
        {"/xml/applist_cy.xml", "xml/applist_cy.xml"},
        {"xml/applist_cy.xml", "xml/applist_cy.xml"},
        {"https://h/x/.../y", ".../y"},
        {"https://h/img/../coed.png", nullptr},
        {"https://h/img/..", nullptr},
        {"https://h/%2e%2e/x.png", nullptr},
        {"https://h/img/%2e%2e", nullptr},
        {"https://h/img/./x.png", nullptr},
        {"https://h/coed.png", nullptr},
        {"https://h/img//coed.png", nullptr},
        {"https://h/img/", nullptr},
        {"https://h", nullptr},
        {"https://h?q=/a/b", nullptr},
        {"https://h/img/co ed.png", nullptr},
        {"https://h/im\\g/x.png", nullptr},
        {"https://h/img/caf\xc3\xa9.png", nullptr},
        {"", nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto got = cache_path(c.url);
        if (c.path) {
            ASSERT_TRUE(got) << got.error();
            EXPECT_EQ(*got, c.path);
        } else {
            // Prints the path that was wrongly accepted.
            EXPECT_FALSE(got) << *got;
        }
    }
}

// Apps and the timestamp are found at any depth, here inside a group, and keep document order.
// Blanks and line breaks around a value are removed, and an element that is absent gives an empty
// string.
TEST(AppList, EveryAppUnderTheRootInDocumentOrderWithItsValuesTrimmed) {
    auto list = AppList::parse(R"(<apps>
  <app><app_name> Coed </app_name><app_slug>coed</app_slug><app_img>
      https://h/img/coed.png
  </app_img></app>
  <group><app><app_slug>mor</app_slug></app><timestamp> 12 </timestamp></group>
  <app><app_slug>awyr</app_slug><app_ios>https://i/awyr</app_ios><app_android>https://a/awyr</app_android></app>
</apps>)",
                               "applist_cy.xml");
    ASSERT_TRUE(list) << list.error();
    EXPECT_EQ(list->timestamp, 12u);
    ASSERT_EQ(list->apps.size(), 3u);
    EXPECT_EQ(list->apps[0].app_name, "Coed");
    EXPECT_EQ(list->apps[0].app_img, "https://h/img/coed.png");
    EXPECT_EQ(list->apps[0].where, "applist_cy.xml:2");
    EXPECT_EQ(list->apps[1].app_slug, "mor");
    EXPECT_EQ(list->apps[1].app_img, "");
    EXPECT_EQ(list->apps[2].app_android, "https://a/awyr");
    EXPECT_TRUE(list->notes.empty());
}

// Only digits are accepted once blanks at the ends are gone, so signs, fractions and hex are
// refused. The largest 64-bit value, 18446744073709551615, is read exactly, and one more gives 0
// instead of wrapping round.
TEST(AppList, ATimestampThatIsNoWholeNumberOf64BitsCountsNothing) {
    struct Case {
        const char* text;
        unsigned long long value;
    };
    const Case cases[] = {
        {"7", 7},
        {" 7\n", 7},
        {"007", 7},
        {"18446744073709551615", 18446744073709551615ull},
        {"18446744073709551616", 0},
        {"99999999999999999999999", 0},
        {"-1", 0},
        {"+7", 0},
        {"7.5", 0},
        {"7 8", 0},
        {"0x10", 0},
        {"", 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto list =
            AppList::parse(std::string("<apps><timestamp>") + c.text + "</timestamp></apps>", "l.xml");
        ASSERT_TRUE(list);
        EXPECT_EQ(list->timestamp, c.value);
        // A refused value leaves a note, which tells a timestamp of 0 here from one that was read.
        EXPECT_EQ(list->notes.size(), c.value == 0 ? 1u : 0u);
    }
    auto none = AppList::parse("<apps/>", "l.xml");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->timestamp, 0u);
    ASSERT_EQ(none->notes.size(), 1u);
    EXPECT_NE(none->notes[0].text.find("no timestamp"), std::string::npos);
}

TEST(AppList, PastAHundredAppsTheRestAreLeftOutAndOtherRootsFail) {
    std::string text = "<apps><timestamp>1</timestamp>";
    for (int i = 0; i < 150; ++i) text += "<app><app_slug>a" + std::to_string(i) + "</app_slug></app>\n";
    auto list = AppList::parse(text + "</apps>", "big.xml");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->apps.size(), AppList::MAX_APPS);
    EXPECT_EQ(list->apps.back().app_slug, "a99");
    ASSERT_EQ(list->notes.size(), 1u);
    EXPECT_EQ(list->notes[0].where(), "big.xml:101: more than 100 apps; the rest are left out");

    // Well-formed, so the error is about the root; the unclosed list below fails earlier, in the
    // XML itself.
    auto html = AppList::parse("<html><body/></html>", "portal.xml");
    ASSERT_FALSE(html);
    EXPECT_NE(html.error().find("portal.xml:1: the root is <html>"), std::string::npos) << html.error();
    auto broken = AppList::parse("<apps><app>", "broken.xml");
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().find("broken.xml:1"), std::string::npos) << broken.error();
}
