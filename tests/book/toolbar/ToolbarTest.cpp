/*
 * Drives the fixture's toolbar with taps, keys and ticks, and checks where it stands, what it
 * shows and what it logs or traces. Tests with a table of cases build a new book for each case and
 * end it in a fixed order: cleanUp, then the toolbar, then the platform. A movement takes half a
 * second, so a test either steps to an exact time and looks at y, or runs 0.6 seconds to be past
 * the end. Taps go to fixed screen points, which have to follow the bar as it moves.
 */
#include <gtest/gtest.h>

#include "book/navigation/NewPageEvent.hpp"
#include "book/toolbar/ToolbarFixture.hpp"
#include "platform/input/PointerEvent.hpp"
#include "support/LogCapture.hpp"

using namespace llyfr;
using namespace llyfr::book;
using namespace llyfr::test;

namespace {

// An empty align leaves the attribute out altogether, while an empty visible is still written, as
// an attribute without a value.
std::string entry(const std::string& name, const std::string& align, const std::string& visible = "yes",
                  const std::string& kind = "PageMenu") {
    return "<button btn_name=\"" + name + "\" visible=\"" + visible + "\" submenu=\"" + kind +
           "\" submenu_node=\"pages_pages\"" + (align.empty() ? "" : " align=\"" + align + "\"") + "/>\n";
}

std::string book_of(const std::string& buttons) {
    return "<settings>\n<menu_buttons>\n" + buttons + "</menu_buttons>\n</settings>\n";
}

}  // namespace

TEST_F(ToolbarFixture, ButtonsArePlacedByAlignAndKeepTheirEntrysNumber) {
    struct Built {
        const char* name;
        double x;
        int number;
    };
    struct Case {
        const char* what;
        std::string buttons;
        std::vector<Built> built;
        int logged = 0;
    };
    // The places follow from a gap of 10 at the edges and between buttons. Left: the second stands
    // at 10 + 120 + 10 = 140. Right: 1024 - 10 - 120 = 894, then 894 - 10 - 100 = 784, so the
    // first entry is the outermost. Centre: (1024 - 150) / 2 = 437, which moves neither edge.
    // Fractions are dropped: 140.5 gives 140 and 461.5 gives 461. The word yes has to be exact, as
    // Yes and an empty value hide the button. An entry without a button takes no room but uses up
    // its number.
    const Case cases[] = {
        {"two left",
         entry("Btn120", "left") + entry("Btn100", "left"),
         {{"Btn120", 10, 0}, {"Btn100", 140, 1}}},
        {"two right",
         entry("Btn120", "right") + entry("Btn100", "right"),
         {{"Btn120", 894, 0}, {"Btn100", 784, 1}}},
        {"centre, the running edges stay",
         entry("Btn120", "left") + entry("btnPages", "centre") + entry("Btn100", "left"),
         {{"Btn120", 10, 0}, {"btnPages", 437, 1}, {"Btn100", 140, 2}}},
        {"fractions cut",
         entry("Btn120_5", "left") + entry("Btn100", "left") + entry("Btn101", "centre"),
         {{"Btn120_5", 10, 0}, {"Btn100", 140, 1}, {"Btn101", 461, 2}}},
        {"a bad or missing align stays at 0",
         entry("Btn120", "middle") + entry("Btn100", ""),
         {{"Btn120", 0, 0}, {"Btn100", 0, 1}}},
        {"hidden entries keep their places",
         entry("Btn120", "left", "no") + entry("Btn100", "left", "Yes") + entry("btnGame", "left") +
             entry("btnPages", "right", ""),
         {{"btnGame", 10, 2}}},
        {"an entry naming nothing makes no button",
         entry("btnNowhere", "left") + entry("Btn120", "left", "yes", "NoSuchMenu") + entry("Btn100", "left"),
         {{"Btn100", 10, 2}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made before start, because the lines about entries without a button are written while
        // the toolbar is built, and new for each case, so that its count starts at zero.
        LogCapture log;
        start(book_of(c.buttons));
        auto& built = toolbar->state().button_array;
        ASSERT_EQ(built.size(), c.built.size());
        EXPECT_EQ(toolbar->state().btn_amount, static_cast<int>(c.built.size()));
        for (size_t i = 0; i < built.size(); ++i) {
            EXPECT_EQ(built[i]->name(), c.built[i].name);
            EXPECT_DOUBLE_EQ(built[i]->x(), c.built[i].x) << c.built[i].name;
            EXPECT_DOUBLE_EQ(built[i]->y(), 0);
            EXPECT_EQ(built[i]->btn_number(), c.built[i].number);
            EXPECT_EQ(built[i]->look(), ToolbarBtn::BTN_NORMAL);
        }
        EXPECT_EQ(log.count_containing({"Toolbar: xml/settings.xml:", "no button"}),
                  static_cast<size_t>(c.logged));
        // The stage holds the toolbar as well, so letting go of the fixture's pointer need not
        // destroy it. cleanUp therefore ends its work first, while the platform is still there,
        // and clears Toolbar::instance for the next case.
        toolbar->cleanUp();
        toolbar.reset();
        platform.reset();
    }
}

TEST_F(ToolbarFixture, LabelsComeFromTheLanguageFileByTheEntrysNode) {
    start_sample(0);
    EXPECT_EQ(button("btnGame")->btn_txt()->text(), "Play");
    EXPECT_EQ(button("btnPages")->btn_txt()->text(), "Pages");
    // Leaves out create_pages, so the second setup_text has to empty a label that said Create
    // until then.
    language_file("<game_pages>Chwarae</game_pages><pages_pages>Tudalennau</pages_pages>");
    toolbar->setup_text(language, "cy");
    EXPECT_EQ(button("btnGame")->btn_txt()->text(), "Chwarae");
    EXPECT_EQ(button("btnCreate")->btn_txt()->text(), "") << "a key the file lacks";
}

namespace {

// Points on the screen: the handle closed and open, the buttons open.
constexpr Point HANDLE_CLOSED{512, 20};
// The closed bar rests at y -85 and the open one at 0. The handle's middle is at y 105 of the bar,
// so it is hit at 105 - 85 = 20 when closed and at 105 when open.
constexpr Point HANDLE_OPEN{512, 105};
constexpr Point PAGES_OPEN{512, 43};
constexpr Point GAME_OPEN{85, 43};

}  // namespace

TEST_F(ToolbarFixture, EveryMovementIsHalfASecondLinearAndReplacesTheLast) {
    // before brings the toolbar to its starting state, act is the one thing tested, and the rest
    // is what must hold afterwards. dim is also the value expected of menu_open.
    struct Case {
        const char* what;
        std::function<void(ToolbarFixture&)> before;  // then the toolbar rests
        std::function<void(ToolbarFixture&)> act;     // within one tick
        // In a linear movement the y at a quarter second is the mean of start and end: a menu
        // opening from 0 to 218 passes 109, and a bar closing from 218 to -85 passes 66.5.
        double y_quarter, y_half;
        const char* status;
        const char* submenu;
        bool dim;
        const char* selected;  // the button showing its selected look, or ""
        size_t moves = 1;      // "toolbar" trace lines: movements started
    };
    // Only makes an action. The tap happens when a case runs it, on the platform of that case, so
    // the point is copied into the closure.
    auto press = [](Point p) { return [p](ToolbarFixture& f) { quick_tap(*f.platform, p); }; };
    auto nothing = [](ToolbarFixture&) {};
    auto opened = [&](ToolbarFixture& f) {
        press(HANDLE_CLOSED)(f);
        f.run(0.6);
    };
    auto pages = [&](ToolbarFixture& f) {
        opened(f);
        press(PAGES_OPEN)(f);
        f.run(0.6);
    };
    // The panels are 220 high and the bar moves down by that height less 2. Its buttons and handle
    // move with it, which is why the taps below add menu_y to points of the open bar.
    const double menu_y = 218;  // 0 - (-220) - 2
    const Case cases[] = {
        {"the handle opens", nothing, press(HANDLE_CLOSED), -42.5, 0, "open", "", false, ""},
        {"the handle closes", opened, press(HANDLE_OPEN), -42.5, -85, "closed", "", false, ""},
        {"a button attaches its menu", opened, press(PAGES_OPEN), 109, menu_y, "open", "PageMenu", true,
         "btnPages"},
        {"the selected button does nothing", pages, press({512, 43 + menu_y}), menu_y, menu_y, "open",
         "PageMenu", true, "btnPages", 0},
        {"another button swaps the menu from where it is", pages, press({85, 43 + menu_y}), menu_y, menu_y,
         "open", "GameMenu", true, "btnGame"},
        {"closed, the menu slides away with the bar", pages, press({512, 105 + menu_y}), 66.5, -85, "closed",
         "", false, ""},
        {"closing and at once opening a category", pages,
         [](ToolbarFixture& f) {
             f.toolbar->closeToolbar();
             f.toolbar->openSubMenu(f.button("btnGame")->submenu_sprite());
         },
         menu_y, menu_y, "open", "GameMenu", true, "", 2},
        {"close_toolbar while closed", nothing,
         [](ToolbarFixture& f) {
             Event notice("hide_toolbar");
             f.toolbar->close_toolbar(notice);
         },
         -85, -85, "closed", "", false, "", 0},
        // A page chosen in a menu closes the bar, then its load asks to hide it as well.
        {"close_toolbar while closing keeps the movement", pages,
         [](ToolbarFixture& f) {
             f.toolbar->closeToolbar();
             Event notice("hide_toolbar");
             f.toolbar->close_toolbar(notice);
         },
         66.5, -85, "closed", "", false, ""},
        {"Escape closes", pages,
         [](ToolbarFixture& f) {
             f.platform->input().key_down("Escape");
             f.platform->step();
         },
         66.5, -85, "closed", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_sample(3, 60);
        c.before(*this);
        // The steps before the act have started movements too. They are counted here, so that only
        // the difference is compared with moves at the end.
        size_t movements = 0;
        for (auto& l : platform->trace().captured())
            movements += l.find("\"event\":\"toolbar\"") != std::string::npos;
        const bool was_open = toolbar->menu_open();
        // Counts the notices of a menu change. The case that closes and reopens within one tick is
        // picked out below by the opening words of its name, so renaming it changes what is
        // expected here.
        int told = 0;
        auto telling = toolbar->add_event_listener(Toolbar::MENU_CHANGE, [&](Event&) { ++told; });
        c.act(*this);
        EXPECT_EQ(toolbar->menu_open(), c.dim) << "a menu is open from the start of its movement";
        // Told once per change: a swap of menus is none, a close and a new opening two.
        EXPECT_EQ(told, std::string(c.what).rfind("closing and at once", 0) == 0 ? 2
                        : was_open != c.dim                                      ? 1
                                                                                 : 0);
        // The 1e-9 allows for rounding in the tick times. Without it, a time that came out a hair
        // short would cost one tick more, and y would be past the expected value.
        const Seconds t0 = platform->scheduler().now();
        while (platform->scheduler().now() < t0 + 0.25 - 1e-9) platform->step();
        EXPECT_NEAR(toolbar->y(), c.y_quarter, 1e-6);
        // Checked on the way as well as by the end state: the status changes when the movement
        // starts, not when it is over.
        EXPECT_EQ(toolbar->state().toolbar_status, c.status);
        while (platform->scheduler().now() < t0 + 0.5 - 1e-9) platform->step();
        EXPECT_NEAR(toolbar->y(), c.y_half, 1e-6);
        platform->step();
        EXPECT_EQ(submenu_kind(), c.submenu);
        EXPECT_EQ(dimmed(), c.dim);
        // A menu can be open with no button selected: the case that calls openSubMenu itself,
        // without a tap on a button, expects just that.
        for (auto& b : toolbar->state().button_array) {
            bool selected = b->name() == c.selected;
            EXPECT_EQ(b->selected(), selected) << b->name();
            EXPECT_EQ(b->look(), selected ? ToolbarBtn::BTN_SELECTED : ToolbarBtn::BTN_NORMAL) << b->name();
        }
        bool open = std::string(c.status) == "open";
        EXPECT_EQ(toolbar->find("btn_toolbar.btn_open_sprite")->visible(), open);
        EXPECT_EQ(toolbar->find("btn_toolbar.btn_close_sprite")->visible(), !open);
        if (auto& sub = toolbar->state().current_submenu) {
            EXPECT_TRUE(sub->enabled());
            EXPECT_EQ(toolbar->child_index(sub.get()), static_cast<int>(toolbar->num_children()) - 1)
                << "on top";
            EXPECT_EQ(toolbar->child_index(toolbar->state().dim_layer.get()), 0)
                << "the dim layer lies beneath";
        }
        size_t after = 0;
        for (auto& l : platform->trace().captured())
            after += l.find("\"event\":\"toolbar\"") != std::string::npos;
        EXPECT_EQ(after, movements + c.moves);
        toolbar->cleanUp();
        toolbar.reset();
        platform.reset();
    }
}

TEST_F(ToolbarFixture, KeysEscapeClosesAndAMenuStopsTheArrowsBeforeThePage) {
    start_sample(3);
    std::vector<std::string> heard;
    // A page's key listener comes after the toolbar's.
    auto page_keys = platform->stage().add_event_listener(
        key::DOWN, [&](Event& e) { heard.push_back(e.as<KeyEvent>()->name()); });
    auto keys = [&](std::initializer_list<const char*> names) {
        heard.clear();
        for (const char* n : names) {
            platform->input().key_down(n);
            platform->step();
        }
        return heard;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(keys({"Left", "Right", "Space"}), (V{"Left", "Right", "Space"})) << "closed: the page has them";
    quick_tap(*platform, HANDLE_CLOSED);
    run(0.6);
    EXPECT_EQ(keys({"Right"}), (V{"Right"})) << "open without a menu: the page still has them";
    quick_tap(*platform, PAGES_OPEN);
    run(0.6);
    EXPECT_EQ(keys({"Left", "Right", "Up", "Down", "Space", "a"}), (V{"a"})) << "a menu covers the page";
    // Escape closes the bar and is still passed on to the page. The status is read at once, the
    // menu only after the movement has had time to end.
    EXPECT_EQ(keys({"Escape"}), (V{"Escape"}));
    EXPECT_EQ(toolbar->state().toolbar_status, "closed");
    run(0.6);
    EXPECT_EQ(submenu_kind(), "");
    EXPECT_EQ(keys({"Right"}), (V{"Right"}));
}

TEST_F(ToolbarFixture, TheDimLayerTakesTheTapsThatWouldReachThePage) {
    start_sample(3);
    auto page = std::make_shared<Container>();
    auto backdrop = std::make_shared<Shape>();
    backdrop->begin_fill(Color::white());
    backdrop->draw_rect(0, 0, 1024, 768);
    page->add_child(backdrop);
    platform->stage().add_child_at(page, 0);
    int touches = 0;
    for (const char* type : {pointer::DOWN, pointer::UP, pointer::TAP})
        page->add_event_listener(type, [&](Event&) { ++touches; });
    tap({512, 600});
    EXPECT_EQ(touches, 3) << "closed: the page is touched";
    quick_tap(*platform, HANDLE_CLOSED);
    run(0.6);
    touches = 0;
    tap({512, 600});
    EXPECT_EQ(touches, 3) << "open without a menu: the page is touched (its loader then closes the toolbar)";
    quick_tap(*platform, PAGES_OPEN);
    run(0.6);
    ASSERT_EQ(submenu_kind(), "PageMenu");
    touches = 0;
    // With a menu open the handle ends at y 125 + 218 = 343, so a tap at 600 is clear of the bar
    // and its menu, and what keeps it from the page is the dim layer.
    tap({512, 600});
    EXPECT_EQ(touches, 0) << "the dim layer takes it";
    EXPECT_EQ(submenu_kind(), "PageMenu");
    EXPECT_EQ(toolbar->state().toolbar_status, "open");
}

TEST_F(ToolbarFixture, CleanUpEndsEverythingAtOnceAndClearsTheInstance) {
    // The count for a platform without a toolbar, taken from one that is gone again before the
    // book starts. It is the figure cleanUp has to get back to.
    const size_t ticks_before = [] {
        Platform p;
        return p.scheduler().tick_listener_count();
    }();
    // Twenty cards of 160 are together wider than the 1024 screen, so the row has somewhere to
    // scroll.
    start_sample(20);
    EXPECT_EQ(Toolbar::instance, toolbar.get());
    const size_t stage_listeners = platform->stage().event_listener_count();
    quick_tap(*platform, HANDLE_CLOSED);
    run(0.6);
    quick_tap(*platform, PAGES_OPEN);
    // Mid-way, with a fling of the row under way.
    run(0.6);
    // Seven moves, from x 580 to 400, each with a tick of its own, so the row still has speed at
    // the release. With the bar at 218, y 108 lies on the menu's panel.
    platform->input().press({600, 108});
    for (int x = 580; x >= 400; x -= 30) {
        platform->input().move({double(x), 108});
        platform->step();
    }
    platform->input().release({400, 108});
    platform->step();
    quick_tap(*platform, {512, 105 + 218});  // closing
    platform->step();
    // Makes sure that cleanUp is called in the middle of a movement; the checks below would prove
    // little on a bar at rest.
    ASSERT_TRUE(toolbar->moving());
    toolbar->cleanUp();
    EXPECT_EQ(Toolbar::instance, nullptr);
    EXPECT_FALSE(toolbar->moving());
    EXPECT_DOUBLE_EQ(toolbar->y(), Toolbar::CLOSED_Y);
    EXPECT_EQ(submenu_kind(), "");
    EXPECT_EQ(platform->scheduler().tick_listener_count(), ticks_before);
    EXPECT_EQ(platform->scheduler().pending_call_count(), 0u);
    EXPECT_LT(platform->stage().event_listener_count(), stage_listeners) << "the key listener went too";
    for (auto& b : toolbar->state().button_array) EXPECT_FALSE(b->enabled());

    // The first toolbar is cleaned up but still held, and the second takes over the instance in
    // init. It is never put on the stage, so nothing there keeps it alive at the reset below.
    auto other = std::make_shared<Toolbar>(*platform, kinds, nullptr);
    other->init(AppContext{settings, nullptr, nullptr});
    EXPECT_EQ(Toolbar::instance, other.get());
    other.reset();
    EXPECT_EQ(Toolbar::instance, nullptr) << "cleared when its toolbar goes";
}

TEST_F(ToolbarFixture, EachMovementIsTracedAtItsStart) {
    start_sample(3);
    platform->trace().clear_captured();
    quick_tap(*platform, HANDLE_CLOSED);
    run(0.6);
    quick_tap(*platform, PAGES_OPEN);
    std::vector<std::string> lines;
    for (auto& l : platform->trace().captured())
        if (l.find("\"event\":\"toolbar\"") != std::string::npos)
            lines.push_back(l.substr(l.find("\"status\"")));
    // No time is run after the second tap, and yet its line says y 218: the trace tells where a
    // movement is going, not where the bar is. Whatever stands before the status was cut off above
    // and is not compared.
    EXPECT_EQ(lines, (std::vector<std::string>{R"("status":"open","submenu":"","y":0.0})",
                                               R"("status":"open","submenu":"PageMenu","y":218.0})"}));
}

TEST_F(ToolbarFixture, MissingPartsAreSaidOnceEachAndTheRestWorks) {
    own_parts = [](SymbolSpace& s) {
        // A bar whose handle has no looks, a button with only its normal look, a card with no caption.
        s.define("Toolbar", symbol("Toolbar", parts({{"btn_toolbar", rect_symbol(452, 85, 120, 40)}})));
        s.define("btnPages", symbol("button", parts({{"btn_normal", rect_symbol(0, 8, 150, 70)}})));
        s.define("MenuObject",
                 symbol("MenuObject", parts({{"", std::make_shared<RectFactory>(0, 0, 160, 156)}})));
    };
    LogCapture log;
    start_sample(3);
    // These counts are read before a menu is opened, so building the toolbar has to be enough to
    // find the missing parts. Three cards lack their caption field, and still one line is expected
    // for them.
    for (const char* part : {"btn_toolbar.btn_open_sprite", "btn_toolbar.btn_close_sprite"})
        EXPECT_EQ(log.count_containing({"the symbol Toolbar has no part ", part}), 1u) << part;
    for (const char* part : {"btn_selected", "btn_down", "btn_txt"})
        EXPECT_EQ(log.count_containing({"the symbol btnPages has no part ", part}), 1u) << part;
    EXPECT_EQ(log.count_containing({"MenuObject has no part object_txt"}), 1u);
    quick_tap(*platform, HANDLE_CLOSED);
    run(0.6);
    quick_tap(*platform, PAGES_OPEN);
    run(0.6);
    EXPECT_EQ(submenu_kind(), "PageMenu");
    EXPECT_EQ(button("btnPages")->look(), "") << "its normal look hidden, no selected look to show";
    EXPECT_EQ(button("btnPages")->submenu_sprite()->state().button_list.size(), 3u);
}
