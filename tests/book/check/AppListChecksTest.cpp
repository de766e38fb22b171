/*
 * Feeds check_app_lists small books written to a temporary folder and compares its messages, in
 * their exact order and wording, with the expected ones. A helper writes one app entry per line,
 * so the line numbers in the messages can be read off the order of the entries. Another helper
 * makes the settings that show or hide the screen holding the app panel, runs the check and
 * returns the texts. The tests cover faults within a list, lists that cannot be read, a missing
 * fallback icon and differences between the two languages.
 */
#include <gtest/gtest.h>

#include "book/check/AppListChecks.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/render/Png.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
using namespace llyfr::book;
using llyfr::test::TempFolder;

namespace {

// The entry takes one line and ends it, and `extra` goes in as the last child. The <app_img144/>
// is there but empty, which draws no message; an entry that lacks the element does.
std::string app(const std::string& slug, const std::string& img, const std::string& ios,
                const std::string& android, const std::string& extra = "") {
    return "<app><app_name>" + slug + "</app_name><app_slug>" + slug + "</app_slug><app_img>" + img +
           "</app_img><app_img144/><app_ios>" + ios + "</app_ios><app_android>" + android + "</app_android>" +
           extra + "</app>\n";
}

// A new BookFiles is made for each call, so a test can rewrite files between calls. `screen` sets
// the visible attribute of the button that opens AboutScreen.
std::vector<std::string> run(const TempFolder& dir, bool screen = true) {
    std::string settings = "<settings><menu_buttons><button btn_name=\"btnAbout\" visible=\"" +
                           std::string(screen ? "yes" : "no") +
                           "\" submenu=\"AboutScreen\"/></menu_buttons></settings>";
    BookFiles book(dir.path());
    std::vector<CheckMessage> out;
    check_app_lists(book, *XmlDocument::parse(settings, "xml/settings.xml"), out);
    std::vector<std::string> texts;
    for (auto& m : out) texts.push_back(m.text());
    return texts;
}

}  // namespace

TEST(AppListChecks, EveryFaultOfTheListsAndIconsWithItsLine) {
    TempFolder dir;
    // The same PNG data serves as img_default.jpg and draws no message, so the suffix of the name
    // does not count against the picture.
    auto png = encode_png(Image(72, 72, Color::rgb(0x336699)));
    dir.write("img/img_default.jpg", png);
    dir.write("img/coed.png", png);
    dir.write("img/mor.png", std::string("not a picture"));
    const std::string h = "https://apps.example.org/img/";
    dir.write("xml/applist_cy.xml",
              "<apps>\n<timestamp>6.5</timestamp>\n" +
                  app("coed", h + "coed.png", "https://i/coed", "market://x") +
                  app("mor", h + "mor.png", "https://i/mor", "https://a/mor") +
                  app("wendle", h + "wendle.png", "https://i/w", "https://a/w") +
                  app("awyr", "ftp://h/img/awyr.png", "javascript:x", "https://a/awyr") +
                  app("nos", h + "../nos.png", "https://i/nos", "https://a/nos", "<app_colour/>") +
                  "<app><app_slug>haul</app_slug><app_img>" + h + "haul.png</app_img></app>\n</apps>\n");
    // This list holds two of the six apps, and in the other order. One message about the differing
    // set is expected and none about the order.
    dir.write("xml/applist_en.xml", "<apps>\n<timestamp>6</timestamp>\n" +
                                        app("mor", h + "mor.png", "https://i/mor", "https://a/mor") +
                                        app("coed", h + "coed.png", "https://i/coed", "https://a/coed") +
                                        "</apps>\n");
    EXPECT_EQ(
        run(dir),
        (std::vector<std::string>{
            "xml/applist_cy.xml:2: warning: the timestamp is not a whole number of at most 20 digits; it "
            "counts 0",
            "xml/applist_cy.xml:3: warning: app \"coed\": app_android \"market://x\" is not an http or https "
            "link; it is never opened",
            "img/mor.png: the icon of app \"mor\" cannot be shown: img/mor.png is not an image this program "
            "reads (unknown "
            "image type); the "
            "panel shows the fallback and never downloads it",
            "xml/applist_cy.xml:6: app \"awyr\": app_img \"ftp://h/img/awyr.png\" is not an http or https "
            "address; the fallback is shown",
            "xml/applist_cy.xml:6: warning: app \"awyr\": app_ios \"javascript:x\" is not an http or https "
            "link; "
            "it is never opened",
            "xml/applist_cy.xml:7: warning: app \"nos\": the panel does not read <app_colour>",
            "xml/applist_cy.xml:7: app \"nos\": app_img \"https://apps.example.org/img/../nos.png\": the "
            "last two "
            "segments of the path must be made of A-Z a-z 0-9 . _ - and be neither . nor ..; the icon is "
            "never "
            "kept and the fallback is shown",
            "xml/applist_cy.xml:8: warning: app \"haul\" has no <app_name>",
            "xml/applist_cy.xml:8: warning: app \"haul\" has no <app_img144>",
            "xml/applist_cy.xml:8: warning: app \"haul\" has no <app_ios>",
            "xml/applist_cy.xml:8: warning: app \"haul\" has no <app_android>",
            "xml/applist_en.xml:1: warning: lists other apps than xml/applist_cy.xml; the panels differ by "
            "language",
        }));
}

TEST(AppListChecks, ListsThatCannotBeReadAMissingFallbackAndTheOrderOfTheTwoLanguages) {
    TempFolder dir;
    // The Welsh list breaks off, the English one is absent and so is the fallback picture: one
    // message each, Welsh before English and the icon last.
    dir.write("xml/applist_cy.xml", std::string("<apps><app>"));
    EXPECT_EQ(
        run(dir),
        (std::vector<std::string>{
            "xml/applist_cy.xml:1: not well-formed XML: Start-end tags mismatch; the panel shows no apps",
            "xml/applist_en.xml: warning: is missing; the settings screen's other-apps panel is empty "
            "until the server answers",
            "img/img_default.jpg: the panel's fallback icon is missing; an empty square stands in "
            "for icons not yet in",
        }));
    // The root is now well-formed but has the wrong name. The English list is sound, and no
    // comparison of the two lists is reported while one of them cannot be used.
    dir.write("xml/applist_cy.xml", std::string("<list/>"));
    dir.write("xml/applist_en.xml", "<apps><timestamp>1</timestamp>" +
                                        app("a", "https://h/i/a.png", "https://i", "https://a") +
                                        app("b", "https://h/i/b.png", "https://i", "https://a") + "</apps>");
    dir.write("img/img_default.jpg", encode_png(Image(72, 72)));
    EXPECT_EQ(run(dir),
              (std::vector<std::string>{"xml/applist_cy.xml:1: the root element must be apps; the panel "
                                        "shows no apps"}));
    // Both lists now hold a and b, in opposite orders, so the message is about the order and not
    // about different apps.
    dir.write("xml/applist_cy.xml", "<apps><timestamp>1</timestamp>" +
                                        app("b", "https://h/i/b.png", "https://i", "https://a") +
                                        app("a", "https://h/i/a.png", "https://i", "https://a") + "</apps>");
    EXPECT_EQ(run(dir), (std::vector<std::string>{
                            "xml/applist_en.xml:1: warning: lists the apps of "
                            "xml/applist_cy.xml in another order; the panels differ by language"}));

    TempFolder none;
    EXPECT_TRUE(run(none, false).empty()) << "a book without the screen or the lists has nothing to check";
}
