/*
 * Runs the whole shell on a small test book and checks start-up, page requests, reloads, settings
 * events and shutdown. The fixture builds a Platform, registers page types that write to a
 * journal, hands Main its callbacks and steps the platform until Main runs or reports a failure.
 * Tests then dispatch events on the toolbar, the current page or the application, step until the
 * page loader is idle, and read the outcome from the journal, the tracked page views, the trace
 * and the colour at the centre of the screen.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "book/navigation/HighlightEvent.hpp"
#include "book/navigation/NavTestBook.hpp"
#include "book/navigation/PageLoader.hpp"
#include "book/navigation/RefreshPageEvent.hpp"
#include "book/navigation/VoiceoverEvent.hpp"
#include "book/settings/GlobalVars.hpp"
#include "book/shell/Main.hpp"
#include "book/sound/SoundControl.hpp"
#include "book/toolbar/SubMenu.hpp"
#include "platform/audio/AudioEngine.hpp"
#include "platform/bundle/SymbolSpace.hpp"
#include "support/LogCapture.hpp"

using namespace llyfr;
using namespace llyfr::book;
using namespace llyfr::test;
namespace fs = std::filesystem;

namespace {

// main is declared last and so destroyed first, while the platform, registry, toolbar and
// application it was given still exist. A test that starts again must keep that order itself and
// reset main before start replaces the platform.
struct MainFixture : ::testing::Test {
    TempFolder data;
    std::string book = NAV_BOOK;
    std::unique_ptr<Platform> platform;
    PageJournal journal;
    PageTypeRegistry registry;
    // A toolbar with no drawing and no kinds: the menus' events rise through it.
    SubMenuRegistry no_kinds;
    // Null until Main calls make_toolbar; afterwards the fixture and Main share the same toolbar.
    std::shared_ptr<Toolbar> toolbar;
    EventDispatcher application;
    std::vector<std::string> failures;
    int exits = 0;
    int hides = 0;
    std::unique_ptr<Main> main;

    // Callers fill in only what their case is about, such as start_path or device_maker; the
    // callbacks, the application and the toolbar maker are overwritten here.
    void start(MainOptions options = {}) {
        PlatformConfig c;
        c.book_dir = book;
        c.data_dir = data / "data";
        platform = std::make_unique<Platform>(c);
        platform->trace().set_capture(true);
        // Done at each start, because the page types are given the Platform that was just built.
        add_test_page_types(registry, *platform, journal);
        options.fail_startup = [this](const std::string& m) { failures.push_back(m); };
        options.request_exit = [this] { ++exits; };
        options.application = &application;
        options.make_toolbar = [this] {
            toolbar = std::make_shared<Toolbar>(*platform, no_kinds, nullptr);
            return toolbar;
        };
        main = std::make_unique<Main>(*platform, registry, options);
        main->start();
        // start() can return before the book is running, so the platform is stepped until it runs
        // or a failure arrives. The limit of 100 steps keeps a stuck start from hanging the test.
        for (int i = 0; i < 100 && !main->running() && failures.empty(); ++i) platform->step();
        if (main->running()) settle();
    }
    // Gives up quietly after 300 steps; a loader that is still busy then shows up in the checks
    // that follow.
    void settle() {
        for (int i = 0; i < 300 && main->state().page_control->busy(); ++i) platform->step();
    }
    // A higher index is drawn above a lower one, so comparing indices compares layers.
    int index_on_stage(const DisplayObject* o) { return platform->stage().child_index(o); }
    // The test pages are told apart by this colour: 0x808080 for the intro, 0xFF0000 for page_1
    // and 0x00FF00 for page_2.
    uint32_t centre() { return rgb_at(screen(*platform), 512, 384); }
    // Call it after start(), since the listener goes on the page loader of the present Main.
    void listen_for_hides() {
        main->state().page_control->add_event_listener(PageLoader::HIDE_TOOLBAR, [this](Event&) { ++hides; });
    }
    // A copy of the test book to break.
    std::string book_copy() {
        auto dir = data / "book";
        // The target must not exist yet: without an overwrite option, fs::copy fails on files that
        // are already there.
        fs::copy(NAV_BOOK, dir, fs::copy_options::recursive);
        return dir;
    }
};

}  // namespace

TEST_F(MainFixture, StartsOnTheStartPageWithEverythingInItsPlace) {
    start();
    ASSERT_TRUE(failures.empty()) << failures.front();
    ASSERT_TRUE(main->running());
    auto views = page_views(*platform);
    // Stops the test before views[0] and views[1] could be read from a shorter list.
    ASSERT_GE(views.size(), 2u);
    EXPECT_EQ(views[0], "/tulka_eBook_started");
    EXPECT_EQ(views[1], "/tulka_eBook/swf/intro/intro");
    EXPECT_EQ(centre(), 0x808080u);

    EXPECT_EQ(main->state().global_vars->language(), "cy") << "a first start is in Welsh";
    EXPECT_EQ(main->state().languageXML.root().child("pages_pages").text(), "Tudalennau");
    EXPECT_EQ(journal.inits.back().context.langXML.root().child("pages_pages").text(), "Tudalennau");
    EXPECT_EQ(main->state().context.global_vars, main->state().global_vars.get());
    EXPECT_EQ(main->state().context.tracker, &platform->tracker());

    ASSERT_TRUE(main->state().black_bars);
    int loader = index_on_stage(main->state().page_control.get());
    int bar = index_on_stage(toolbar.get());
    int bars = index_on_stage(main->state().black_bars.get());
    // From the bottom up: page loader, toolbar, black bars. The bars have to cover whatever the
    // other two draw beyond the page.
    EXPECT_LT(loader, bar);
    EXPECT_LT(bar, bars);
    EXPECT_EQ(bars, static_cast<int>(platform->stage().num_children()) - 1) << "black_bars on top";
}

TEST_F(MainFixture, AStartPathReplacesTheConfiguredStartPage) {
    MainOptions o;
    o.start_path = "swf/story/page_2";
    start(o);
    auto views = page_views(*platform);
    // Comparing the whole list also shows that the configured intro page was not opened first.
    EXPECT_EQ(views, (std::vector<std::string>{"/tulka_eBook_started", "/tulka_eBook/swf/story/page_2"}));
    EXPECT_EQ(centre(), 0x00FF00u);
}

TEST_F(MainFixture, BrokenStartUpFilesStopTheStartWithTheFileAndLine) {
    struct Case {
        const char* name;
        const char* file;
        const char* content;  // null: the file is removed
        const char* expected;
        const char* start_path = "";
    };
    const Case cases[] = {
        {"no configuration", "xml/settings.xml", nullptr, "xml/settings.xml"},
        {"malformed configuration", "xml/settings.xml", "<settings>\n<menu_buttons>\n</settings>\n",
         "xml/settings.xml:3"},
        {"no language file", "xml/language_cy.xml", nullptr, "xml/language_cy.xml"},
        {"malformed language file", "xml/language_cy.xml", "<language>\n  <a>\n", "xml/language_cy.xml:"},
        {"no start page", "xml/settings.xml", "<settings>\n  <menu_buttons/>\n</settings>\n",
         "xml/settings.xml:1"},
        // The first page is part of the start: there is no page before it to fall back to.
        {"start page cannot be shown", "swf/intro/intro.llb", nullptr, "first page swf/intro/intro cannot"},
        {"start path to no page", "swf/nowhere.llb", nullptr, "first page swf/nowhere cannot", "swf/nowhere"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the copy broken by the previous case, so that one fault at a time is tested and
        // the new copy finds no files in its way.
        fs::remove_all(data / "book");
        book = book_copy();
        if (c.content)
            std::ofstream(book + "/" + c.file) << c.content;
        else
            fs::remove_all(book + "/" + c.file);
        failures.clear();
        // The journal lives as long as the fixture, so entries must be cleared for the emptiness
        // check below to speak of this case alone.
        journal.inits.clear();
        // Has to go before start() replaces the Platform it refers to.
        main.reset();
        MainOptions o;
        // An empty path leaves the configured start page in force.
        o.start_path = c.start_path;
        start(o);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find(c.expected), std::string::npos) << failures[0];
        EXPECT_FALSE(main->running());
        EXPECT_TRUE(journal.inits.empty()) << "no page is shown";
        main.reset();
        platform.reset();
    }
}

TEST_F(MainFixture, MenuRequestsArriveInOneSecondWithTheirToolbarChoice) {
    start();
    listen_for_hides();
    bool reached_stage = false;
    // The stage is above the toolbar in the display tree, so a request that was not stopped would
    // be heard here.
    platform->stage().add_event_listener(NewPageEvent::NEW_PAGE, [&](Event&) { reached_stage = true; });
    NewPageEvent e(NewPageEvent::NEW_PAGE,
                   NewPageObject("swf/story/page_1", NewPageObject::SLIDE_RIGHT, false, 5), true);
    toolbar->dispatch_event(e);
    EXPECT_FALSE(reached_stage) << "the request stops at Main";
    EXPECT_EQ(main->state().page_control->state()._trans_speed, 1);
    // This request asks to leave the toolbar alone; one built with just a path does hide it, as
    // the toolbar test further down shows.
    EXPECT_EQ(hides, 0);
    platform->run_for(1.0);
    settle();
    EXPECT_EQ(centre(), 0xFF0000u);
    EXPECT_TRUE(journal.inits.back().context.play_voiceover);
    EXPECT_EQ(page_views(*platform).back(), "/tulka_eBook/swf/story/page_1");
}

TEST_F(MainFixture, LanguageReloadsRebuildThePageInPlace) {
    start();
    listen_for_hides();
    NewPageEvent go(NewPageEvent::NEW_PAGE, NewPageObject("swf/story/page_1"), true);
    toolbar->dispatch_event(go);
    settle();
    // Taken after the first page change, which may hide the toolbar itself; only the reloads that
    // follow must add nothing.
    int hides_before = hides;

    // The event carries no language, so the new one must be in global_vars before the reload is
    // requested.
    main->state().global_vars->set_language("en");
    RefreshPageEvent from_settings(RefreshPageEvent::REFRESH_PAGE);
    toolbar->dispatch_event(from_settings);
    settle();
    EXPECT_EQ(main->state().languageXML.root().child("pages_pages").text(), "Pages");
    // A reference into the journal, used only before the next reload adds an entry.
    auto& c = journal.inits.back().context;
    EXPECT_EQ(c.page_xml->xml().root().child("page").attribute("lang"), "en");
    EXPECT_EQ(c.langXML.root().child("pages_pages").text(), "Pages");
    // A reload is tracked and handed to the page as "refresh", not under the page's own path. It
    // is instant and without voiceover, so the reader sees the text change but does not hear the
    // page begin again.
    EXPECT_EQ(c.page_link, "refresh");
    EXPECT_EQ(c.trans, "instant");
    EXPECT_FALSE(c.play_voiceover);
    EXPECT_EQ(page_views(*platform).back(), "/tulka_eBook/refresh");
    EXPECT_EQ(hides, hides_before) << "the toolbar stays as it was";
    EXPECT_EQ(centre(), 0xFF0000u);

    // A page's language button: the store is already changed, the page raises change_lang.
    main->state().global_vars->set_language("cy");
    size_t inits = journal.inits.size();
    RefreshPageEvent from_page(RefreshPageEvent::CHANGE_LANG, {}, false);
    // Raised on the page itself and not on the toolbar, which tests the second route into the same
    // reload.
    main->state().page_control->state().current_page->dispatch_event(from_page);
    settle();
    // Exactly one more entry: the page is built once for each request, not twice.
    ASSERT_EQ(journal.inits.size(), inits + 1);
    EXPECT_EQ(journal.inits.back().context.page_xml->xml().root().child("page").attribute("lang"), "cy");
    EXPECT_EQ(main->state().languageXML.root().child("pages_pages").text(), "Tudalennau");
    EXPECT_EQ(hides, hides_before);
}

TEST_F(MainFixture, SettingsSwitchesReachThePageOnShow) {
    start();
    HighlightEvent h(HighlightEvent::HIGHTLIGHT_CHANGE, {}, HighlightEvent::HIGHTLIGHT_OFF);
    VoiceoverEvent v(VoiceoverEvent::VOICEOVER_CHANGE, {}, VoiceoverEvent::VOICEOVER_ON);
    toolbar->dispatch_event(h);
    toolbar->dispatch_event(v);
    // No step is needed before this check, as both events reach the page during dispatch, and in
    // the order sent.
    EXPECT_EQ(journal.switches, (std::vector<std::string>{"highlights_off", "voiceover_on"}));
}

TEST_F(MainFixture, OnlyAnAndroidDeviceEndsTheRunWhenSentToTheBackground) {
    for (const char* maker : {"Dell Inc.", "LENOVO", ""}) {
        SCOPED_TRACE(maker);
        MainOptions o;
        o.device_maker = maker;
        main.reset();
        start(o);
        application.dispatch_event(Event(Main::DEACTIVATE));
        EXPECT_EQ(exits, 0);
        // application is shared by all the starts in this test, so each Main is shut down before
        // the next one is built.
        main->shutdown();
    }
    MainOptions o;
    o.device_maker = "samsung Android";
    main.reset();
    start(o);
    NewPageEvent go(NewPageEvent::NEW_PAGE, NewPageObject("swf/story/page_1"), true);
    toolbar->dispatch_event(go);
    settle();
    // Lets the page's sound begin, so that there is something playing for the deactivation to
    // stop.
    platform->run_for(0.2);
    EXPECT_EQ(platform->audio().playing_count(), 1u);
    application.dispatch_event(Event(Main::DEACTIVATE));
    application.dispatch_event(Event(Main::DEACTIVATE));
    // Two notices but one exit request: the second finds the run already ending.
    EXPECT_EQ(exits, 1);
    // The sound is counted after one more step, not straight after the event.
    platform->step();
    EXPECT_EQ(platform->audio().playing_count(), 0u) << "the page loader cleaned up";
}

TEST_F(MainFixture, ShutdownCleansUpAndUnhooksTheWiring) {
    start();
    // Shows that listeners were attached at all; without this, the zero after shutdown would prove
    // nothing.
    size_t listeners = toolbar->event_listener_count();
    EXPECT_GT(listeners, 0u);
    main->shutdown();
    EXPECT_EQ(toolbar->event_listener_count(), 0u);
    EXPECT_EQ(main->state().page_control->event_listener_count(), 0u);
    // The loader and its page still exist after shutdown and can be inspected; only their
    // listeners are gone.
    EXPECT_EQ(main->state().page_control->state().current_page->event_listener_count(), 0u);
}

TEST_F(MainFixture, TheToolbarClosesOnTheLoadersNoticeAndIsReTextedAndCleanedUp) {
    start();
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(Toolbar::instance, toolbar.get());
    EXPECT_EQ(toolbar->state().languageXML.root().child("pages_pages").text(), "Tudalennau");
    // Counts toolbar entries in the captured trace, each match adding one. It relies on start()
    // having turned capture on.
    auto movements = [&] {
        int n = 0;
        for (auto& l : platform->trace().captured())
            n += l.find("\"event\":\"toolbar\"") != std::string::npos;
        return n;
    };
    // Open (this book's library draws no toolbar: a bare menu), so that a close shows.
    toolbar->openSubMenu(std::make_shared<SubMenu>(*platform, "PageMenu", "pages_pages", nullptr));
    settle();
    // Counted once the opening has settled, so the difference below belongs to the page request
    // alone.
    int before = movements();
    NewPageEvent go(NewPageEvent::NEW_PAGE, NewPageObject("swf/story/page_1"), true);
    toolbar->dispatch_event(go);
    // Checked without stepping: the toolbar closes while the request is being dispatched, not when
    // the page arrives.
    EXPECT_EQ(movements(), before + 1) << "the request hid the toolbar";
    EXPECT_EQ(toolbar->state().toolbar_status, Toolbar::TOOLBAR_CLOSED);
    settle();

    main->state().global_vars->set_language("en");
    RefreshPageEvent from_settings(RefreshPageEvent::REFRESH_PAGE);
    toolbar->dispatch_event(from_settings);
    // The new texts are in place as soon as dispatch returns, before the page itself has been
    // rebuilt.
    EXPECT_EQ(toolbar->state().languageXML.root().child("pages_pages").text(), "Pages");
    main->shutdown();
    // The static pointer is cleared by shutdown even though the fixture still holds the toolbar.
    EXPECT_EQ(Toolbar::instance, nullptr);
}

TEST(MainToolbar, ALibraryWithoutAToolbarGivesOneWithNoDrawingAndOneLine) {
    TempFolder data;
    PlatformConfig c;
    c.book_dir = NAV_BOOK;
    c.data_dir = data / "data";
    Platform platform(c);
    PageTypeRegistry registry;
    PageJournal journal;
    add_test_page_types(registry, platform, journal);
    // Set up before start(), so that the line about the absent symbol is caught.
    LogCapture log;
    // No options are passed, so Main has to make its own toolbar from the book's library instead
    // of getting one from make_toolbar.
    Main main(platform, registry);
    main.start();
    for (int i = 0; i < 100 && !main.running(); ++i) platform.step();
    ASSERT_TRUE(main.running());
    ASSERT_TRUE(main.state().toolbar);
    // The toolbar object exists but has no timeline, so code that uses it needs no null check for
    // the toolbar itself.
    EXPECT_EQ(main.state().toolbar->timeline(), nullptr);
    EXPECT_EQ(log.count_containing({"no symbol Toolbar"}), 1u);
    main.shutdown();
}
