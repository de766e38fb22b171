/*
 * Checks how a category's page entries in the settings become a row of thumbnails, and what those
 * do when opened, tapped or given new captions. A test writes its pictures, language file and
 * artwork parts first and then calls start(), since the menus are built from them. MenuFixture
 * reads the result from the Pages menu's button_list, which holds the thumbnails in row order.
 * Taps go through the platform, so page requests are seen where they arrive, at the stage.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "book/navigation/NewPageEvent.hpp"
#include "book/toolbar/ToolbarFixture.hpp"
#include "support/LogCapture.hpp"

using namespace llyfr;
using namespace llyfr::book;
using namespace llyfr::test;

namespace {

// The entries start on a line of their own and page() ends each with a line break, so an entry's
// line number can be counted in the result.
std::string pages_book(const std::string& pages) {
    return "<settings>\n<menu_buttons>\n" + sample_buttons() + "\n</menu_buttons>\n<pages_pages>\n" + pages +
           "</pages_pages>\n</settings>\n";
}

// The path serves as the name too, and the language files in these tests use it as the tag of the
// caption. The extra text goes inside the tag, so it must begin with a space.
std::string page(const std::string& img, const std::string& path, const std::string& extra = "") {
    return "<page img=\"" + img + "\" path=\"" + path + "\" name=\"" + path + "\"" + extra + "/>\n";
}

}  // namespace

struct MenuFixture : ToolbarFixture {
    SubMenu& pages() { return *button("btnPages")->submenu_sprite(); }
    // The page paths of the thumbnails that were really built, in row order; a page that is hidden
    // or left out does not appear.
    std::vector<std::string> listed() {
        std::vector<std::string> out;
        for (auto& t : pages().state().button_list) out.push_back(t->page_path);
        return out;
    }
    void open_pages() {
        quick_tap(*platform, {512, 20});
        run(0.6);
        quick_tap(*platform, {512, 43});
        run(0.6);
    }
};

TEST_F(MenuFixture, ThumbnailsFormOneRowAndHiddenPagesCloseUp) {
    pictures(4);
    start(pages_book(page("img/p0.png", "a") + page("img/p1.png", "b", " visible=\"no\"") +
                     page("img/p2.png", "c", " visible=\"false\"") +
                     page("img/p3.png", "d", " visible=\"yes\"")));
    // "no" and "false" both hide a page. The two left stand 180 apart, a card of 160 and a gap of
    // 20, with no hole where b and c would have been.
    EXPECT_EQ(listed(), (std::vector<std::string>{"a", "d"}));
    auto& row = pages().state().button_list;
    EXPECT_DOUBLE_EQ(row[0]->x(), 20);
    EXPECT_DOUBLE_EQ(row[1]->x(), 200);
    EXPECT_DOUBLE_EQ(row[1]->y(), SubMenu::BTN_MARGIN_Y);
    // The second card ends here: 200 + 160.
    EXPECT_EQ(pages().state().button_leftx, 360);
    // The picture lies in front of the caption, and the caption spans the card from x 0.
    EXPECT_EQ(row[0]->child_index(row[0]->picture().get()), row[0]->child_index(row[0]->object_txt()) + 1);
    EXPECT_DOUBLE_EQ(row[0]->object_txt()->x(), 0);
    EXPECT_DOUBLE_EQ(row[0]->object_txt()->box_width(), 160);
}

// Thumbnails keep their pictures apart even where two pages name the same file.
TEST_F(MenuFixture, TwoPagesWithOnePictureEachShowItOnTheirOwn) {
    pictures(1);
    start(pages_book(page("img/p0.png", "a") + page("img/p0.png", "b")));
    ASSERT_EQ(listed(), (std::vector<std::string>{"a", "b"}));
    auto& row = pages().state().button_list;
    auto first = row[0]->picture()->image(), second = row[1]->picture()->image();
    ASSERT_TRUE(first && second);
    // Two image objects with the same content, so a change to one thumbnail's pixels cannot show
    // in the other.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->width(), second->width());
    EXPECT_EQ(first->pixel(0, 0), second->pixel(0, 0));
}

TEST_F(MenuFixture, TheCaptionKeepsTheArtworksMarginOnBothSides) {
    // Has to be set before start(), which builds the thumbnails from these parts. The card is 160
    // wide and the field 144 at x 8, so 8 are left on the right as well.
    own_parts = [](SymbolSpace& s) {
        s.define(
            "MenuObject",
            symbol("MenuObject", parts({{"", std::make_shared<RectFactory>(0, 0, 160, 156)},
                                        {"object_txt", std::make_shared<FieldFactory>(144, 36), 8, 114}})));
    };
    pictures(1, 200);
    language_file("<pages_pages>Pages</pages_pages><a>Spot the difference</a>");
    start(pages_book(page("img/p0.png", "a")));
    TextField* caption = pages().state().button_list[0]->object_txt();
    ASSERT_TRUE(caption);
    EXPECT_DOUBLE_EQ(caption->x(), 8);
    // The picture is 200 wide, and 200 - 8 - 8 leaves 184.
    EXPECT_DOUBLE_EQ(caption->box_width(), 184) << "a wider picture, the same margins";
    EXPECT_DOUBLE_EQ(caption->y(), 114);
    EXPECT_LE(caption->text_width(), 184 - 2 * TextField::GUTTER);
}

// The card's border is inset and round: the picture's square corners would show past it.
TEST_F(MenuFixture, ThePictureIsCutToTheCardsOutline) {
    own_parts = [](SymbolSpace& s) {
        s.define(
            "MenuObject",
            symbol("MenuObject", parts({{"", std::make_shared<RectFactory>(0, 0, 160, 156)},
                                        {"picture_shape", rect_symbol(2, 2, 154, 150), 0, 0},
                                        {"object_txt", std::make_shared<FieldFactory>(144, 36), 8, 114}})));
    };
    pictures(1);
    start(pages_book(page("img/p0.png", "a")));
    auto& thumbnail = *pages().state().button_list[0];
    EXPECT_FALSE(thumbnail.child_by_name(MenuObject::PICTURE_SHAPE)->visible()) << "a guide, not drawn";
    const Image& picture = *thumbnail.picture()->image();
    ASSERT_EQ(picture.width(), 160);
    EXPECT_EQ(picture.color_at(80, 60), Color::rgb(0x2080F0));
    for (Point p : {Point{0, 0}, Point{1, 60}, Point{157, 60}, Point{159, 0}})
        EXPECT_EQ(picture.color_at(int(p.x), int(p.y)).a, 0) << p.x << ", " << p.y;
}

TEST_F(MenuFixture, APageWhosePictureCannotBeUsedIsLeftOutWithOneLine) {
    pictures(2);
    book.write("img/broken.png", "not a picture");
    // A proper PNG, so this case is refused for its size and not because it cannot be decoded.
    write_png(Image(4097, 1), book / "img/huge.png");
    struct Case {
        const char* what;
        std::string img;
        const char* says;
    };
    const Case cases[] = {
        {"missing", "img/none.png", "cannot be used"},
        {"undecodable", "img/broken.png", "cannot be used"},
        {"too large", "img/huge.png", "cannot be used"},
        {"climbing out", "../img/p0.png", "is not a path inside the book"},
        {"absolute", "/etc/passwd", "is not a path inside the book"},
        {"no img", "", "has no img"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opened before start(), so that the lines written while the menu is built are caught.
        LogCapture log;
        // An empty img stands for an entry without the attribute, not for one whose attribute is
        // empty.
        std::string bad = c.img.empty() ? "<page path=\"bad\" name=\"bad\"/>\n" : page(c.img, "bad");
        // The row keeps the others; the line names the bad entry's line of the settings file.
        const std::string xml = pages_book(page("img/p0.png", "a") + bad + page("img/p1.png", "b"));
        // Line numbers start at 1, so it is one more than the number of line breaks before the
        // entry.
        const auto line = 1 + std::count(xml.begin(), xml.begin() + long(xml.find("name=\"bad\"")), '\n');
        start(xml);
        EXPECT_EQ(listed(), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(log.count_containing({"PageMenu: xml/settings.xml:" + std::to_string(line) + ": ", c.says,
                                        "the page bad is left out"}),
                  1u);
        // Counts every line that mentions the page, so a second message about the same failure
        // would be noticed.
        EXPECT_EQ(log.count_containing({"bad"}), 1u) << "one line for the page";
        toolbar->cleanUp();
        toolbar.reset();
        platform.reset();
    }
}

TEST_F(MenuFixture, AnEmptyCategoryHasNoSliderTrackOrArrows) {
    start(pages_book(""));
    auto& row = *pages().state().menu_list;
    // Having no thumbnails still counts as built, and the menu opens to its usual height below.
    EXPECT_TRUE(pages().thumbnails_built());
    EXPECT_FALSE(row.state().scrollbar_needed);
    for (const char* part : {MenuList::SLIDER_BOUNDARY, MenuList::SCROLLBAR_SLIDER, MenuList::SCROLLBTN_UP,
                             MenuList::SCROLLBTN_DOWN})
        EXPECT_EQ(row.child_by_name(part), nullptr) << part;
    open_pages();
    EXPECT_EQ(submenu_kind(), "PageMenu");
    EXPECT_DOUBLE_EQ(toolbar->y(), 218);
}

TEST_F(MenuFixture, AMenuOpenedBeforeItsPicturesShowsThemWhenTheyArriveAndTheyAnswerAtOnce) {
    pictures(12);
    // The false keeps start() from waiting for the pictures, so the menu can be opened while its
    // list is still empty.
    start(pages_book(page_entries(12)), 30, false);
    // Opened directly, because the taps and the waits between them would give the pictures time to
    // arrive.
    toolbar->openSubMenu(button("btnPages")->submenu_sprite());
    EXPECT_TRUE(listed().empty());
    run(0.6);
    ASSERT_EQ(listed().size(), 12u) << "they arrived while the menu was open";
    std::string asked;
    auto l = platform->stage().add_event_listener(
        NewPageEvent::NEW_PAGE, [&](Event& e) { asked = e.as<NewPageEvent>()->event_object.page_path; });
    // Thumbnail 3 of a row at its start is centred at (160 + 180 * 3, 108).
    tap({700, 108});
    EXPECT_EQ(asked, "swf/story/story_3");
    EXPECT_TRUE(pages().state().menu_list->scrolling_enabled()) << "and the row scrolls";
}

TEST_F(MenuFixture, AChosenPageAsksForItsPageInstantlyAndClosesTheToolbar) {
    pictures(12);
    start(pages_book(page_entries(12)));
    open_pages();
    const NewPageEvent* seen = nullptr;
    NewPageObject got;
    auto l = platform->stage().add_event_listener(NewPageEvent::NEW_PAGE, [&](Event& e) {
        seen = e.as<NewPageEvent>();
        // Copied inside the listener: the event need not outlive its dispatch, and afterwards seen
        // is only compared with null.
        got = seen->event_object;
    });
    tap({700, 108});
    ASSERT_NE(seen, nullptr) << "it travels up through the toolbar";
    EXPECT_EQ(got.page_path, "swf/story/story_3");
    EXPECT_EQ(got.page_tran, "instant");
    EXPECT_TRUE(got.hide_toolbar);
    EXPECT_EQ(got.trans_speed, 1);
    // The status changes with the tap itself, while the menu stays in place until its slide is
    // over.
    EXPECT_EQ(toolbar->state().toolbar_status, "closed");
    EXPECT_EQ(submenu_kind(), "PageMenu") << "it slides away before it goes";
    run(0.6);
    EXPECT_EQ(submenu_kind(), "");
    EXPECT_FALSE(pages().enabled());
}

TEST_F(MenuFixture, CaptionsFollowALanguageReloadWithAMenuOpen) {
    pictures(2);
    language_file("<pages_pages>Pages</pages_pages><a>Title</a><b>Page 1</b>");
    start("<settings><menu_buttons>" + sample_buttons() + "</menu_buttons><pages_pages>" +
          page("img/p0.png", "a") + page("img/p1.png", "b") + "</pages_pages><game_pages>" +
          page("img/p0.png", "a") + "</game_pages></settings>");
    open_pages();
    auto caption = [](SubMenu& m, size_t k) { return m.state().button_list[k]->object_txt()->text(); };
    EXPECT_EQ(caption(pages(), 0), "Title");
    EXPECT_EQ(caption(pages(), 1), "Page 1");
    language_file("<pages_pages>Tudalennau</pages_pages><a>Teitl</a><b>Tudalen 1</b>");
    toolbar->setup_text(language, "cy");
    EXPECT_EQ(caption(pages(), 0), "Teitl");
    EXPECT_EQ(caption(pages(), 1), "Tudalen 1");
    SubMenu& games = *button("btnGame")->submenu_sprite();
    EXPECT_EQ(caption(games, 0), "Title") << "a menu not on show is captioned when it opens";
    // btnGame sits at y 43 on the toolbar, which the open Pages menu has pushed down by 218.
    quick_tap(*platform, {85, 43 + 218});
    EXPECT_EQ(caption(games, 0), "Teitl");
}

TEST_F(MenuFixture, ACaptionWiderThanItsCardIsSetSmaller) {
    pictures(2);
    language_file("<a>Title</a><b>Chwilio'r gwahaniaethau</b>");
    start(pages_book(page("img/p0.png", "a") + page("img/p1.png", "b")));
    auto& row = pages().state().button_list;
    TextField* short_caption = row[0]->object_txt();
    TextField* long_caption = row[1]->object_txt();
    // "Title" fits its card and was not made smaller, so its size stands for the artwork's own.
    const double artwork_size = short_caption->font_size();
    EXPECT_LT(long_caption->font_size(), artwork_size);
    EXPECT_GE(long_caption->font_size(), MenuObject::MIN_CAPTION_SIZE);
    // The field keeps a gutter on each side, so the text has less room than the box is wide.
    const double room = long_caption->box_width() - 2 * TextField::GUTTER;
    EXPECT_LE(long_caption->text_width(), room);
    // The largest whole step down that fits: one point more would not.
    const double fitted = long_caption->font_size();
    // Sets the size by hand to measure one point more, then puts it back so that the reload starts
    // from the fitted size.
    long_caption->set_font_size(fitted + 1);
    EXPECT_GT(long_caption->text_width(), room) << "fitted at " << fitted;
    long_caption->set_font_size(fitted);
    language_file("<a>Title</a><b>Page 1</b>");
    toolbar->setup_text(language, "en");
    // No menu is open here, so the toolbar's own reload does not reach this caption and the menu
    // is given the new texts directly.
    pages().setup_text(language, "en");
    EXPECT_EQ(long_caption->font_size(), artwork_size) << "a short caption is back at the artwork's size";
}
