/*
 * Drives the page loader over a small test book and checks what it shows, records and plays. The
 * fixture builds a platform, registers page types that write to a shared journal, and puts the
 * loader on the stage with its language text and settings. A test asks for a page, steps the
 * platform until the loader is no longer busy, then compares rendered pixels, the journal, the
 * trace and the loader's state. Loading spans several steps, so what is read straight after
 * loadPage is the picture during the turn, and what is read after settle() is the new page.
 */
#include <gtest/gtest.h>

#include "book/navigation/NavTestBook.hpp"
#include "book/navigation/NewPageObject.hpp"
#include "book/navigation/PageLoader.hpp"
#include "book/navigation/RefreshPageEvent.hpp"
#include "book/settings/AppContext.hpp"
#include "book/settings/GlobalVars.hpp"
#include "book/sound/SoundControl.hpp"
#include "platform/audio/AudioEngine.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/tween/Easing.hpp"
#include "support/LogCapture.hpp"

using namespace llyfr;
using namespace llyfr::book;
using namespace llyfr::test;

namespace {

// The bundle colours tell the pages apart on screen: grey is the intro, red page_1, green page_2
// and blue page_3.
constexpr uint32_t GREY = 0x808080, RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF;

PlatformConfig nav_config(const TempFolder& data) {
    PlatformConfig c;
    c.book_dir = NAV_BOOK;
    c.data_dir = data.path();
    return c;
}

struct LoaderFixture : ::testing::Test {
    // Declared before the platform, whose configuration takes its path, and so also destroyed
    // after it.
    TempFolder data;
    Platform platform{nav_config(data)};
    PageJournal journal;
    PageTypeRegistry registry;
    std::unique_ptr<GlobalVars> vars;
    std::shared_ptr<PageLoader> loader;
    // Counts the loader's requests to hide the toolbar; tests compare it with an earlier value, as
    // page loads raise it too.
    int hides = 0;
    int lang_changes = 0;

    void SetUp() override {
        // Capture goes on before any page is asked for, so that the trace holds the very first
        // view.
        platform.trace().set_capture(true);
        add_test_page_types(registry, platform, journal);
        vars = std::make_unique<GlobalVars>(platform);
        vars->init();
        loader = std::make_shared<PageLoader>(platform, registry);
        platform.stage().add_child(loader);
        loader->setup_text(xml("xml/language_cy.xml"), "cy");
        loader->init(AppContext{xml("xml/settings.xml"), vars.get(), &platform.tracker()});
        loader->add_event_listener(PageLoader::HIDE_TOOLBAR, [this](Event&) { ++hides; });
        loader->add_event_listener(RefreshPageEvent::CHANGE_LANG, [this](Event&) { ++lang_changes; });
    }

    // A document that fails to parse comes back empty, so the test fails later at the value it
    // looks for.
    XmlDocument xml(const std::string& path) {
        auto bytes = platform.book_files().read(path);
        EXPECT_TRUE(bytes) << bytes.error();
        return XmlDocument::parse(as_text(*bytes), path).value_or({});
    }
    // Steps until the request under way has made its page.
    void settle() {
        // Fifteen steps are half a second here, so 300 steps allow ten seconds before a stuck load
        // counts as a failure. The assertion after the loop leaves only this helper; the calling
        // test goes on.
        for (int i = 0; i < 300 && loader->busy(); ++i) platform.step();
        ASSERT_FALSE(loader->busy());
    }
    // The two true arguments hide the toolbar and let the voiceover play; tests that need either
    // one off call loadPage themselves.
    void go(const std::string& path, const std::string& transition = "instant", Seconds speed = 1) {
        loader->loadPage(path, transition, true, true, speed);
        settle();
    }
    ColourPage* shown() { return dynamic_cast<ColourPage*>(loader->state().current_page.get()); }
    // Renders the whole stage anew on each call, so it sees whatever is on top at that moment:
    // page, snapshot or a blend of both.
    uint32_t centre() { return rgb_at(screen(platform), 512, 384); }
    const PageContext& last_context() { return journal.inits.back().context; }
};

}  // namespace

TEST_F(LoaderFixture, TheStartPageComesWithoutSnapshotAfterTheStartedView) {
    loader->loadPage("swf/intro/intro");
    EXPECT_EQ(loader->num_children(), 0u) << "no page shown: the snapshot stays off the display";
    settle();
    // The first load sends two views: one for the book being started, then the page's own.
    EXPECT_EQ(page_views(platform),
              (std::vector<std::string>{"/tulka_eBook_started", "/tulka_eBook/swf/intro/intro"}));
    EXPECT_EQ(loader->num_children(), 1u);
    EXPECT_EQ(loader->state().page_bitmap, nullptr);
    EXPECT_EQ(centre(), GREY);
    auto shown_events = traced(platform, "page_shown");
    ASSERT_EQ(shown_events.size(), 1u);
    EXPECT_EQ(shown_events[0]["path"], "swf/intro/intro");
    EXPECT_EQ(shown_events[0]["type"], "ColourPage");
    EXPECT_EQ(shown_events[0]["language"], "cy");
    auto& c = last_context();
    EXPECT_EQ(c.page_link, "swf/intro/intro");
    EXPECT_EQ(c.trans, "instant");
    EXPECT_EQ(c.language, "cy");
    // The page gets a pointer to the loader's own node record, not a copy, so it sees later
    // changes.
    EXPECT_EQ(c.page_node, &loader->state().page_nodes);
    EXPECT_EQ(c.global_vars, vars.get());
    EXPECT_TRUE(c.play_voiceover);
    EXPECT_EQ(c.page_xml->xml().root().child("page").attribute("lang"), "cy");
    EXPECT_EQ(c.langXML.root().child("pages_pages").text(), "Tudalennau");
    ASSERT_TRUE(c.asset_swf);
    EXPECT_EQ(c.asset_swf->parent(), loader->state().current_page.get());
}

// The snapshot is two screens wide and holds the old page beside the preview it uncovers. Sliding
// right puts the page in the left half and moves from 0 to -1024; sliding left puts it in the
// right half and moves from -1024 to 0.
TEST_F(LoaderFixture, SlidesShowTheOldPageAndItsPreviewAtTheEasedPosition) {
    struct Case {
        const char* transition;
        double start_x, end_x;
        uint32_t left, right;  // the snapshot's two halves
    };
    const Case cases[] = {
        {NewPageObject::SLIDE_RIGHT, 0, -1024, RED, ColourPage::RIGHT_PREVIEW},
        {NewPageObject::SLIDE_LEFT, -1024, 0, ColourPage::LEFT_PREVIEW, RED},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.transition);
        go("swf/story/page_1");
        int cleaned = journal.cleanups;
        loader->loadPage("swf/story/page_2", c.transition, true, true, 1.0);
        EXPECT_EQ(journal.cleanups, cleaned + 1) << "the old page is torn down at once";
        ASSERT_TRUE(loader->state().page_bitmap);
        EXPECT_EQ(loader->state().page_bitmap->x(), c.start_x);
        EXPECT_EQ(centre(), RED) << "the snapshot stands exactly where the page stood";

        for (int i = 0; i < 15; ++i) platform.step();
        // QuadOut at half time gives 0.75. Sliding right, x is then -768 and the seam stands at
        // 256; sliding left, x is -256 and the seam stands at 768.
        double x = c.start_x + (c.end_x - c.start_x) * ease(Ease::QuadOut, 0.5);
        EXPECT_NEAR(loader->state().page_bitmap->x(), x, 1e-6);
        auto mid = screen(platform);
        int seam = static_cast<int>(x + 1024);
        // Sampled three pixels to either side of the seam, away from any mixing at the edge
        // itself.
        EXPECT_EQ(rgb_at(mid, seam - 3, 384), c.left);
        EXPECT_EQ(rgb_at(mid, seam + 3, 384), c.right);
        EXPECT_EQ(rgb_at(mid, 0, 0), x + 1024 > 0 ? c.left : c.right);

        for (int i = 0; i < 15; ++i) platform.step();
        // The new page may already be made by now and the snapshot gone; the end position then
        // stands in for it and the check passes.
        EXPECT_NEAR(loader->state().page_bitmap ? loader->state().page_bitmap->x() : c.end_x, c.end_x, 1e-6);
        // Only while the new page is still being made is the preview what fills the screen.
        if (loader->busy()) {
            EXPECT_EQ(centre(), c.start_x == 0 ? c.right : c.left) << "the preview waits in full";
        }
        settle();
        EXPECT_EQ(centre(), GREEN);
        EXPECT_EQ(loader->state().page_bitmap, nullptr);
        EXPECT_EQ(loader->num_children(), 1u);
        EXPECT_EQ(loader->state().current_page->x(), 0);
        EXPECT_EQ(last_context().trans, c.transition);
    }
}

TEST_F(LoaderFixture, TurnsInARowShareOneSnapshotBlockWhichGoesOnceThePageIsAtRest) {
    go("swf/story/page_1");
    loader->loadPage("swf/story/page_2", NewPageObject::SLIDE_RIGHT, true, true, 0.2);
    // A weak pointer, so that the test itself doesn't keep the block alive and hide its release.
    std::weak_ptr<Image> block = loader->state().page_bitmap->image();
    settle();
    loader->loadPage("swf/story/page_3", NewPageObject::SLIDE_RIGHT, true, true, 0.2);
    EXPECT_EQ(loader->state().page_bitmap->image(), block.lock()) << "the next turn refills it";
    settle();
    // The block must outlive the last turn by at least 1.5 seconds and be gone by 2.5.
    platform.run_for(1.5);
    EXPECT_FALSE(block.expired()) << "kept for a turn that may follow";
    platform.run_for(1);
    EXPECT_TRUE(block.expired()) << "a page at rest holds no snapshot";
}

TEST_F(LoaderFixture, ASnapshotOfADraggedPageSitsExactlyOverIt) {
    go("swf/story/page_1");
    // Stands for a page let go in the middle of a swipe.
    loader->state().current_page->set_x(-200);
    auto before = screen(platform);
    loader->loadPage("swf/story/page_2", NewPageObject::SLIDE_RIGHT);
    EXPECT_EQ(loader->state().page_bitmap->x(), -200);
    // Every pixel must match, so the change from page to snapshot can't be seen.
    EXPECT_TRUE(screen(platform) == before);
    // With the page at -200 its right edge is at 824, so x 830 lies in the right preview and
    // proves that the compared picture holds both parts.
    EXPECT_EQ(rgb_at(before, 830, 300), ColourPage::RIGHT_PREVIEW);
}

TEST_F(LoaderFixture, AFadeBlendsTheNewPageOverTheSnapshot) {
    go("swf/story/page_1");
    loader->loadPage("swf/story/page_2", NewPageObject::FADE_IN, true, true, 1.0);
    settle();
    // The fade runs from the moment the page is made, not from the request, so the half-way point
    // is measured from the init time.
    Seconds made = journal.inits.back().time;
    ASSERT_TRUE(loader->state().page_bitmap) << "the snapshot stays under the fading page";
    while (platform.scheduler().now() < made + 0.5 - 1e-9) platform.step();
    // Half time gives an alpha of 0.75: red falls from 255 to 64 and green rises to 191.
    double alpha = ease(Ease::QuadOut, 0.5);
    EXPECT_NEAR(loader->state().current_page->alpha(), alpha, 1e-6);
    EXPECT_TRUE(near_rgb(centre(), blend(RED, GREEN, alpha))) << std::hex << centre();
    // Goes past the end of the one-second fade, after which the snapshot has to be gone.
    platform.run_for(0.6);
    EXPECT_EQ(centre(), GREEN);
    EXPECT_EQ(loader->state().page_bitmap, nullptr);
    EXPECT_EQ(loader->num_children(), 1u);
}

TEST_F(LoaderFixture, InstantAndUnknownTransitionsHoldTheOldPictureUntilTheNewPageIsMade) {
    // "appear" is no known transition and must behave just like "instant".
    for (const char* transition : {"instant", "appear"}) {
        SCOPED_TRACE(transition);
        go("swf/story/page_1");
        loader->loadPage("swf/story/page_2", transition);
        // The page object is let go at once; the red still on screen comes from the snapshot.
        EXPECT_EQ(loader->state().current_page, nullptr);
        EXPECT_EQ(centre(), RED);
        settle();
        EXPECT_EQ(centre(), GREEN);
        EXPECT_EQ(loader->num_children(), 1u);
    }
}

TEST_F(LoaderFixture, MusicFollowsEachPageAndNeverCarriesOver) {
    auto& audio = platform.audio();
    auto music = [&] { return loader->state().sound_control->import_object(); };
    go("swf/story/page_1");
    // Gives the music time to load; it isn't playing yet when the page is made.
    platform.run_for(0.2);
    ASSERT_TRUE(music());
    EXPECT_EQ(music()->name, "audio/tune_a.wav");
    EXPECT_EQ(music()->music_loop, PageLoader::LOOP_FOREVER);
    EXPECT_EQ(music()->music_volume, 1);
    EXPECT_EQ(audio.playing_count(), 1u);

    go("swf/story/page_2");  // the same tune starts again, once, at volume "0.5" read as 0
    platform.run_for(0.2);
    EXPECT_EQ(music()->music_loop, 0);
    EXPECT_EQ(music()->music_volume, 0);
    // Two plays and one stop: the tune of page_1 was stopped before page_2 started it again.
    EXPECT_EQ(traced(platform, "sound_play").size(), 2u);
    EXPECT_EQ(traced(platform, "sound_stop").size(), 1u);

    go("swf/story/page_3");
    platform.run_for(0.2);
    EXPECT_EQ(audio.playing_count(), 0u) << "a page without music is silent";
    EXPECT_EQ(traced(platform, "sound_play").size(), 2u);

    // Each visit picks one of the two tunes with the run's random source, which every page
    // with music draws from, one-tune pages too (the two above).
    Random expected(platform.config().seed);
    // Skips the draws made for page_1 and page_2, so that this source is in step with the
    // platform's. Page_3 has no music and draws nothing.
    expected.next();
    expected.next();
    std::vector<std::string> picks, wanted;
    for (int i = 0; i < 12; ++i) {
        go("swf/extra/two_tunes");
        picks.push_back(music()->name);
        wanted.push_back(expected.next() < 0.5 ? "audio/tune_a.wav" : "audio/tune_b.wav");
        EXPECT_EQ(music()->music_loop, 0);
        // Leaves the page between visits. Page_3 takes no draw, so each round uses up exactly one.
        go("swf/story/page_3");
    }
    EXPECT_EQ(picks, wanted);
    // Makes sure that the twelve picks hold both tunes; otherwise the comparison could pass
    // without ever trying one of them.
    EXPECT_NE(std::count(picks.begin(), picks.end(), "audio/tune_a.wav"), 0);
    EXPECT_NE(std::count(picks.begin(), picks.end(), "audio/tune_b.wav"), 0);

    // Replaced, or the loader cleaned up, while its music is still loading: the music never
    // starts, neither on the next page nor after the end.
    go("swf/story/page_1");
    // No time is run between the two loads, so the tune of page_1 is still on its way when its
    // page is replaced.
    go("swf/story/page_3");
    platform.run_for(0.2);
    EXPECT_EQ(audio.playing_count(), 0u) << "music of a page already replaced";
    go("swf/story/page_1");
    loader->cleanUp();
    platform.run_for(0.2);
    EXPECT_EQ(audio.playing_count(), 0u) << "music of a page loading at the end";
}

TEST_F(LoaderFixture, PageBackAndRefresh) {
    go("swf/intro/intro");
    go("swf/story/page_1");
    go("swf/story/page_2");
    // Going back swaps the two paths: page_1 becomes current and page_2 previous. The view is
    // recorded under the request's own name, not under the page it leads to.
    loader->loadPage("page_back");
    settle();
    EXPECT_EQ(centre(), RED);
    EXPECT_EQ(page_views(platform).back(), "/tulka_eBook/page_back");
    EXPECT_EQ(loader->state().current_page_path, "swf/story/page_1");
    EXPECT_EQ(loader->state().previous_page_path, "swf/story/page_2");
    EXPECT_EQ(loader->state().page_nodes.current_page(), "swf/story/page_1");
    EXPECT_EQ(last_context().page_link, "swf/story/page_1");

    int hides_before = hides;
    loader->setup_text(xml("xml/language_en.xml"), "en");
    // Asks for the same page again in the new language, leaving the toolbar alone and the
    // voiceover silent.
    loader->loadPage(PageLoader::REFRESH_PAGE, "instant", false, false);
    settle();
    EXPECT_EQ(hides, hides_before);
    EXPECT_EQ(centre(), RED);
    EXPECT_EQ(page_views(platform).back(), "/tulka_eBook/refresh");
    auto& c = last_context();
    EXPECT_EQ(c.page_link, "refresh");
    EXPECT_EQ(c.language, "en");
    EXPECT_EQ(c.page_xml->xml().root().child("page").attribute("lang"), "en");
    EXPECT_EQ(c.langXML.root().child("pages_pages").text(), "Pages");
    EXPECT_FALSE(c.play_voiceover);
    // The path takes the literal word "refresh", while the node record keeps the real page. The
    // catalogue still finds page_2 to the right of it.
    EXPECT_EQ(loader->state().current_page_path, "refresh");
    EXPECT_EQ(loader->state().page_nodes.current_page(), "swf/story/page_1");
    EXPECT_EQ(loader->catalogue().get_right_page().value_or(""), "swf/story/page_2");
}

TEST_F(LoaderFixture, APageIsHeardOnceAndOnlyAfterItsInit) {
    // This page asks for page_3 inside its own init, before the loader listens to it.
    go("swf/extra/requester");
    EXPECT_EQ(journal.inits.back().type, "Requester");
    auto views = page_views(platform);
    EXPECT_EQ(std::count(views.begin(), views.end(), "/tulka_eBook/swf/story/page_3"), 0)
        << "the request raised during init was heard";

    auto page = std::dynamic_pointer_cast<ColourPage>(loader->state().current_page);
    // Two requests in a row from one page: the first is carried out and the second is dropped, not
    // kept for later.
    page->ask("swf/story/page_1", NewPageObject::SLIDE_RIGHT);
    page->ask("swf/story/page_2");
    settle();
    // Leaves time for the second request to show itself, had it been kept waiting.
    platform.run_for(2);
    views = page_views(platform);
    EXPECT_EQ(views.back(), "/tulka_eBook/swf/story/page_1");
    EXPECT_EQ(std::count(views.begin(), views.end(), "/tulka_eBook/swf/story/page_2"), 0);
    EXPECT_EQ(centre(), RED);
    EXPECT_EQ(last_context().trans, NewPageObject::SLIDE_RIGHT);
}

TEST_F(LoaderFixture, ReleasesOnThePageCloseTheToolbarUnlessSomethingStopsThem) {
    go("swf/extra/requester");
    int start = hides;
    auto release_at = [&](Point p) {
        platform.input().press(p);
        platform.input().release(p);
        platform.step();
    };
    // A point outside the 100 x 100 corner, so the release travels up to the loader.
    release_at({500, 400});
    EXPECT_EQ(hides, start + 1);
    release_at({50, 50});  // the corner keeps its releases
    EXPECT_EQ(hides, start + 1);

    loader->loadPage("swf/story/page_1", "instant", false);
    settle();
    EXPECT_EQ(hides, start + 1) << "a request that keeps the toolbar raises nothing";
    loader->loadPage("swf/story/page_2");
    // Raised by the call itself, before the new page is made.
    EXPECT_EQ(hides, start + 2);
    settle();

    loader->cleanUp();
    release_at({500, 400});
    EXPECT_EQ(hides, start + 2) << "after cleanUp the page is not heard";
}

TEST_F(LoaderFixture, SwitchesReachOnlyPagesWithASwipeLayer) {
    go("swf/story/page_1");
    HighlightEvent on(HighlightEvent::HIGHTLIGHT_CHANGE, {}, HighlightEvent::HIGHTLIGHT_ON);
    HighlightEvent off(HighlightEvent::HIGHTLIGHT_CHANGE, {}, HighlightEvent::HIGHTLIGHT_OFF);
    VoiceoverEvent v_off(VoiceoverEvent::VOICEOVER_CHANGE, {}, VoiceoverEvent::VOICEOVER_OFF);
    VoiceoverEvent v_on(VoiceoverEvent::VOICEOVER_CHANGE, {}, VoiceoverEvent::VOICEOVER_ON);
    loader->toggle_hightlight(on);
    loader->toggle_voiceover(v_off);
    loader->toggle_hightlight(off);
    loader->toggle_voiceover(v_on);
    EXPECT_EQ(journal.switches,
              (std::vector<std::string>{"highlights_on", "voiceover_off", "highlights_off", "voiceover_on"}));
    // This page returns no swipe switches, so both toggles must pass it by and the journal stays
    // at four entries.
    go("swf/extra/requester");
    loader->toggle_hightlight(on);
    loader->toggle_voiceover(v_on);
    EXPECT_EQ(journal.switches.size(), 4u);
}

// The failed request is undone in full: page_2 is built again with an instant transition, and
// path, history, nodes and catalogue go back to it. Only the view already sent for the failed path
// remains.
TEST_F(LoaderFixture, APageThatCannotBeShownGivesWayToThePageBefore) {
    struct Case {
        const char* path;
        const char* reason;
    };
    const Case cases[] = {
        {"swf/extra/no_bundle", "no_bundle.llb"},
        {"swf/extra/bad_description", "bad_description_cy.xml:3"},
        {"swf/nowhere/at_all", "at_all.llb"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        go("swf/story/page_1");
        go("swf/story/page_2");
        size_t views_before = page_views(platform).size();
        size_t inits_before = journal.inits.size();
        // A fresh capture for each case, so that one line is expected every time.
        LogCapture log;
        loader->loadPage(c.path, NewPageObject::SLIDE_RIGHT);
        settle();
        EXPECT_EQ(log.count_containing({"PageLoader", c.path, c.reason}), 1u);
        EXPECT_EQ(centre(), GREEN);
        EXPECT_EQ(loader->state().page_bitmap, nullptr) << "no snapshot is left behind";
        EXPECT_EQ(loader->num_children(), 1u);
        // Just one more init, that of the rebuilt page_2; the page that failed never got as far as
        // its own.
        ASSERT_EQ(journal.inits.size(), inits_before + 1);
        EXPECT_EQ(last_context().page_link, "swf/story/page_2");
        EXPECT_EQ(last_context().trans, "instant");
        auto views = page_views(platform);
        EXPECT_EQ(views.size(), views_before + 1) << "the rebuilt page sends no view";
        EXPECT_EQ(views.back(), "/tulka_eBook/" + std::string(c.path));
        EXPECT_EQ(loader->state().current_page_path, "swf/story/page_2");
        EXPECT_EQ(loader->state().previous_page_path, "swf/story/page_1");
        EXPECT_EQ(loader->state().page_nodes.current_page(), "swf/story/page_2");
        EXPECT_EQ(loader->catalogue().current_page_num(), 1);
        // Going back must lead to page_1, which shows that the failed path left no mark on the
        // history.
        loader->loadPage("page_back");
        settle();
        EXPECT_EQ(centre(), RED);
    }
}

TEST_F(LoaderFixture, AFailedLanguageReloadKeepsThePageInItsOldLanguage) {
    go("swf/extra/welsh_only");
    // The language changes before the reload, and the reload fails in English. The page must then
    // return with its Welsh text and its real path, not "refresh".
    loader->setup_text(xml("xml/language_en.xml"), "en");
    loader->loadPage(PageLoader::REFRESH_PAGE, "instant", false, false);
    settle();
    EXPECT_EQ(rgb_at(screen(platform), 512, 384), 0x884400u);
    EXPECT_EQ(last_context().language, "cy");
    EXPECT_EQ(last_context().page_xml->xml().root().child("page").attribute("lang"), "cy");
    EXPECT_EQ(loader->state().current_page_path, "swf/extra/welsh_only");
}

TEST_F(LoaderFixture, WithNothingToFallBackToTheMessageScreenShowsUntilAPageCan) {
    LogCapture log;
    // The very first request fails, so there is no earlier page to rebuild.
    loader->loadPage("swf/extra/no_bundle");
    settle();
    EXPECT_EQ(loader->state().current_page, nullptr);
    ASSERT_NE(loader->child_by_name("message_screen"), nullptr);
    EXPECT_EQ(log.count_containing({"PageLoader", "swf/extra/no_bundle"}), 1u);
    go("swf/story/page_3");
    EXPECT_EQ(loader->child_by_name("message_screen"), nullptr);
    EXPECT_EQ(centre(), BLUE);
}

TEST_F(LoaderFixture, OutsideRequestsDuringATurnWaitAndOnlyTheNewestIsCarriedOut) {
    go("swf/story/page_1");
    loader->loadPage("swf/story/page_2", NewPageObject::SLIDE_RIGHT, true, true, 1.0);
    // Half-way through a one-second slide, so the two requests that follow must wait.
    platform.run_for(0.5);
    ASSERT_TRUE(loader->busy());
    loader->loadPage("swf/story/page_3");
    // Takes the place of the waiting page_3 and keeps its own arguments, as the silent voiceover
    // shows below.
    loader->loadPage("swf/intro/intro", "instant", false, false);
    settle();
    // The loader may be free for a moment between the turn and the waiting request, so a second
    // wait may be needed.
    if (loader->busy()) settle();
    auto views = page_views(platform);
    EXPECT_EQ(std::vector<std::string>(views.end() - 2, views.end()),
              (std::vector<std::string>{"/tulka_eBook/swf/story/page_2", "/tulka_eBook/swf/intro/intro"}));
    EXPECT_EQ(std::count(views.begin(), views.end(), "/tulka_eBook/swf/story/page_3"), 0);
    ASSERT_GE(journal.inits.size(), 2u);
    EXPECT_EQ(journal.inits[journal.inits.size() - 2].context.page_link, "swf/story/page_2");
    EXPECT_EQ(last_context().page_link, "swf/intro/intro");
    EXPECT_FALSE(last_context().play_voiceover);
    EXPECT_EQ(centre(), GREY);
    EXPECT_EQ(loader->state().page_bitmap, nullptr);
    EXPECT_EQ(loader->num_children(), 1u);
}

TEST_F(LoaderFixture, CleanUpStopsTheMusicAndTheListening) {
    go("swf/story/page_1");
    platform.run_for(0.2);
    EXPECT_EQ(platform.audio().playing_count(), 1u);
    loader->cleanUp();
    platform.step();
    EXPECT_EQ(platform.audio().playing_count(), 0u);
    // The page stays in the loader's state after cleanUp, but nothing it raises is heard any more.
    auto page = std::dynamic_pointer_cast<ColourPage>(loader->state().current_page);
    page->ask("swf/story/page_2");
    EXPECT_EQ(page_views(platform).back(), "/tulka_eBook/swf/story/page_1");
    EXPECT_EQ(journal.cleanups, 0) << "the page on show is not cleaned up";
}

TEST_F(LoaderFixture, UnknownPageTypesRunAsBasicPagesWithOneLogLine) {
    LogCapture log;
    go("swf/extra/unknown");
    EXPECT_EQ(journal.inits.back().type, "BasicPage");
    EXPECT_EQ(traced(platform, "page_shown").back()["type"], "BasicPage");
    go("swf/extra/unknown");
    // Both visits run as BasicPage, yet the line is logged only once.
    EXPECT_EQ(log.count_containing(
                  {"swf/extra/unknown_cy.xml:", "page type", "is not known; the page runs as BasicPage"}),
              1u);
}

TEST_F(LoaderFixture, MusicVolumeIsReadAsAWholeNumber) {
    struct Case {
        const char* attributes;
        double volume;
    };
    // A missing attribute means full volume, while an empty one counts as 0. Fractions are cut, so
    // "0.5" is silent and "1.9" is 1, and the result is held between 0 and 1, so "2" gives 1 and
    // "-1" gives 0. Text with anything else in it, such as "1x", gives 0.
    const Case cases[] = {
        {"", 1},
        {"music_volume='1'", 1},
        {"music_volume='0.5'", 0},
        {"music_volume='1.9'", 1},
        {"music_volume=' 1 '", 1},
        {"music_volume='2'", 1},
        {"music_volume='-1'", 0},
        {"music_volume='loud'", 0},
        {"music_volume='1x'", 0},
        {"music_volume=''", 0},
    };
    // One player serves all the cases; each start replaces the import object that the checks read.
    SoundControl player(platform);
    for (auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        auto d = PageDescription::parse(
            std::string("<settings><page music='audio/tune_b.wav' ") + c.attributes + "/></settings>",
            "d.xml", false);
        PageLoader::start_page_music(player, platform.random(), d.page());
        ASSERT_TRUE(player.import_object());
        EXPECT_EQ(player.import_object()->music_volume, c.volume);
    }
}
