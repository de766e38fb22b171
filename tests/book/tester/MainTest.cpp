/*
 * Drives the page tester from outside, through taps, keys, chooser answers and file writes, and
 * judges it by its window, its state and the records in the trace. A TesterFixture starts the
 * tester on a small book; what a test writes before choose_and_start is read by the first run, and
 * later edits need a reload by the button, F5 or the watcher. The clock is virtual, so a save can
 * be placed at an exact point of a run. The tables of named cases give each row a new fixture, so
 * no row sees another's files or page.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "TesterFixture.hpp"
#include "book/page/BasicPage.hpp"
#include "book/page/PageSwipeControl.hpp"
#include "platform/bundle/SymbolSpace.hpp"
#include "platform/display/Shape.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/text/TextField.hpp"

using namespace llyfr;
using namespace llyfr::book;
using test::TesterFixture;

namespace {

// A missing child and a child that is not a TextField both give "(no field)", so a renamed field
// fails the comparison with readable text instead of a crash on null.
std::string text_of(const TesterFixture& f, const char* field) {
    auto* tf = dynamic_cast<TextField*>(f.main->window()->child_by_name(field));
    return tf ? tf->text() : "(no field)";
}

// What a page can leave registered with the platform. The defaulted comparison covers all four
// numbers, so one listener, call or tween too many is enough to make two snapshots differ.
struct Counts {
    size_t ticks, calls, tweens, stage_listeners;
    bool operator==(const Counts&) const = default;
};
Counts counts(Platform& p) {
    return {p.scheduler().tick_listener_count(), p.scheduler().pending_call_count(),
            p.tweens().active_count(), p.stage().event_listener_count()};
}

}  // namespace

TEST(TesterMain, TheEdgeCasesOfAPageRunAlone) {
    struct Case {
        const char* what;
        std::function<void(TesterFixture&)> check;
    } cases[] = {
        {"a chosen description shows its name between dashes, without its folder",
         [](TesterFixture& f) {
             // The file lies outside swf/story, and its full path begins with '/', so answer()
             // hands it to the chooser unchanged. The tester keeps only the last part of the path,
             // which is why the log has to say that another file is read.
             f.book.write("elsewhere/story_3_en.xml", "<settings/>");
             f.answer("p.llb", f.book / "elsewhere/story_3_en.xml");
             f.tap(TesterFixture::XML_BROWSE);
             EXPECT_EQ(text_of(f, "xml_path_txt"), "-story_3_en.xml-");
             EXPECT_EQ(f.main->state().xml_path, "story_3_en.xml");
             EXPECT_EQ(f.logged("is read instead"), 1u) << "the file read is the folder's";
         }},
        {"an unknown page type runs as the basic page",
         [](TesterFixture& f) {
             // tester_description puts <settings> on the first line and <page> on the second,
             // hence the ":2:" in the message expected below.
             f.write("p_cy.xml", test::tester_description("NoSuchPage"));
             f.choose_and_start();
             auto shown = f.traced("page_shown");
             ASSERT_EQ(shown.size(), 1u);
             EXPECT_EQ(shown[0]["type"], "BasicPage");
             EXPECT_EQ(shown[0]["path"], "swf/story/p");
             EXPECT_EQ(shown[0]["language"], "cy");
             EXPECT_EQ(f.logged("swf/story/p_cy.xml:2: page type \"NoSuchPage\" is not known"), 1u);
         }},
        {"a bone found is back after a reload",
         [](TesterFixture& f) {
             f.choose_and_start();
             f.tap(TesterFixture::DOG);
             // The sticker belongs to this page, so the pointer is used only before the reload.
             auto* sticker = dynamic_cast<BasicPage&>(*f.page()).bone_found_mc();
             f.platform.run_for(0.5);
             EXPECT_GT(sticker->current_frame(), 1) << "the sticker plays as the bone fades";
             // With the 0.5 s above this makes 3 s since the tap, by which time the fade must be
             // over; the earlier look catches the sticker in the middle of its play.
             f.platform.run_for(2.5);
             ASSERT_LT(f.part("scene.dog.bone")->alpha(), 0.01) << "found: it faded";
             // A reload builds the page from its files, and no stored find may hide the bone
             // again; the alpha of 1 below depends on this staying false.
             EXPECT_FALSE(f.main->global_vars()->get_bone_array(0)) << "nothing is stored";
             f.tap(TesterFixture::RELOAD);
             f.step(5);
             EXPECT_EQ(f.part("scene.dog.bone")->alpha(), 1);
             EXPECT_TRUE(f.part("scene.dog.bone")->visible());
         }},
        {"three blocks stepped by the arrows, no page asked for",
         [](TesterFixture& f) {
             f.choose_and_start();
             auto* page = dynamic_cast<BasicPage*>(f.page().get());
             ASSERT_TRUE(page);
             std::string seen;
             // Taps one to three go to block two, to block three and past the end, and the fourth
             // falls where the arrow used to be. Read after each tap this gives R, R, -, -, so a
             // tap on the hidden arrow must not bring it back.
             for (int i = 0; i < 4; ++i) {
                 f.tap(TesterFixture::FORWARD);
                 f.step(40);
                 seen += page->state().btn_right->visible() ? "R" : "-";
             }
             EXPECT_EQ(seen, "RR--") << "hidden once the step after the last block is reached";
             EXPECT_EQ(page->state().swipe_control->state().current_text, 0);
             EXPECT_EQ(f.traced("page_shown").size(), 1u);
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TesterFixture f;
        c.check(f);
    }
}

TEST(TesterMain, StartWaitsForBothFilesAndReloadForAPage) {
    TesterFixture f;
    // F5 and start both come too early here. Neither may be remembered: the reload list is still
    // "none" after the page has really started.
    f.key("F5");
    f.tap(TesterFixture::START);
    // Only the bundle chooser has been used when start is tapped again, so the description is the
    // file still missing.
    f.tap(TesterFixture::SWF_BROWSE);
    f.tap(TesterFixture::START);
    f.step(5);
    EXPECT_FALSE(f.main->started()) << "one file chosen";
    EXPECT_EQ(f.traced("page_shown").size(), 0u);
    EXPECT_FALSE(f.main->watching());
    f.tap(TesterFixture::XML_BROWSE);
    f.tap(TesterFixture::START);
    f.step(5);
    EXPECT_EQ(f.traced("page_shown").size(), 1u);
    EXPECT_TRUE(f.main->watching());
    EXPECT_EQ(f.reloads(), "none");
    // The choosers and start are dead once the page runs.
    f.answer("p.llb", "p_en.xml");
    // The chooser would now answer p_en.xml, so a browse button that still worked would show up as
    // a changed xml_path.
    f.tap(TesterFixture::XML_BROWSE);
    f.tap(TesterFixture::START);
    f.step(5);
    EXPECT_EQ(f.main->state().xml_path, "p_cy.xml");
    EXPECT_EQ(f.traced("page_shown").size(), 1u);
}

TEST(TesterMain, AReloadLeavesNothingOfTheOldPage) {
    // Watching is off, so the runs counted below come from the button, F5 or a direct call to
    // reload and not from a file event.
    TesterFixture f(false);
    f.choose_and_start();
    f.step(40);  // the narration has started and the first word is marked
    // Snapshot of the first page, taken well into its narration. It is the yardstick for both
    // reloads, so they must be measured at a similar age.
    const Counts running = counts(f.platform);
    size_t shown = 1;
    for (auto cause : {"button", "key"}) {
        if (std::string(cause) == "button")
            f.tap(TesterFixture::RELOAD);
        else
            f.key("F5");
        f.step(5);
        // The count grows by exactly one per cause: 2 after the button, 3 after the key.
        EXPECT_EQ(f.traced("page_shown").size(), ++shown) << cause;
        // The same 40 steps as before the snapshot, so that the new page has as much running as
        // the first one had. Whatever the old page left behind comes on top and breaks the
        // equality.
        f.step(40);
        EXPECT_EQ(counts(f.platform), running) << cause;
    }
    EXPECT_EQ(f.reloads(), "button:ok key:ok");
    EXPECT_EQ(f.traced("store_clear").size(), 3u) << "a fresh store at every run";
    // Reload asks for one more run, however often, while a run is under way.
    f.key("F5");
    // F5's run has begun, so these two calls fold into a single further run, which carries the
    // cause given last. After the two reloads of the loop the list grows by "key:ok" and
    // "button:ok", not by three entries.
    f.main->reload(tester::Main::KEY);
    f.main->reload(tester::Main::BUTTON);
    f.step(10);
    EXPECT_EQ(f.reloads(), "button:ok key:ok key:ok button:ok");
}

TEST(TesterMain, SavedFilesRunThePageAgain) {
    struct Case {
        const char* what;
        std::function<void(TesterFixture&)> edit;
        const char* reloads;
    } cases[] = {
        {"one save",
         [](TesterFixture& f) { f.write("p_cy.xml", test::tester_description("BasicPage", "", "Newydd")); },
         "watch:ok"},
        {"five saves in 0.3 s",
         [](TesterFixture& f) {
             // Five saves 0.06 s apart span 0.3 s and must end in one run, not five. Each has its
             // own text, "Cadw 0" to "Cadw 4", so the content really changes every time.
             for (int i = 0; i < 5; ++i) {
                 f.write("p_cy.xml", test::tester_description("BasicPage", "", "Cadw " + std::to_string(i)));
                 f.platform.run_for(0.06);
             }
         },
         "watch:ok"},
        {"a bundle file saved",
         [](TesterFixture& f) { f.write("p.llb/bundle.json", test::tester_page_bundle("#ee8888")); },
         "watch:ok"},
        {"saved by rename",
         [](TesterFixture& f) {
             // The new text goes first to a name the page does not use and then replaces p_cy.xml
             // in one move, so the description is never written in place.
             f.write("p_cy.xml.swp", test::tester_description("BasicPage", "", "Wedi"));
             std::rename((f.folder + "/p_cy.xml.swp").c_str(), (f.folder + "/p_cy.xml").c_str());
         },
         "watch:ok"},
        {"deleted, then restored",
         [](TesterFixture& f) {
             std::filesystem::remove(f.folder + "/p_cy.xml");
             // The file stays away for 3 s, and the expected list holds one entry: the deletion
             // alone records no run, not even a failed one.
             f.platform.run_for(3);
             f.write("p_cy.xml", test::tester_description());
         },
         "watch:ok"},
        {"broken XML: the page stays",
         [](TesterFixture& f) {
             f.write("p_cy.xml", "<settings>\n<page type=\"BasicPage\">\n</settings>\n");
         },
         "watch:failed"},
        {"saved while a reload reads the files: one more",
         [](TesterFixture& f) {
             // F5's run has begun and is loading the bundle; the description is read after this.
             f.platform.input().key_down("F5");
             // A single step, where key() would take two, keeps the save inside the run that F5
             // began. That run is still recorded as "key:ok", and the watcher adds one of its own.
             f.step();
             f.write("p_cy.xml", test::tester_description("BasicPage", "", "Wedyn"));
         },
         "key:ok watch:ok"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TesterFixture f;
        f.choose_and_start();
        // Kept only to compare addresses. After a successful reload it may point to a page that is
        // gone, so it must not be followed.
        const IPageHolder* first = f.page().get();
        c.edit(f);
        f.platform.run_for(3);
        EXPECT_EQ(f.reloads(), c.reloads);
        EXPECT_NE(f.page(), nullptr);
        // Only the row with broken XML gets here. A failed reload has to keep the very same page
        // object and leave the reload button in view.
        if (std::string(c.reloads).find("failed") != std::string::npos) {
            EXPECT_EQ(f.page().get(), first) << "the page stays";
            EXPECT_TRUE(f.main->window()->child_by_name("reloadBtn")->visible());
            EXPECT_EQ(f.logged("Main: [xmlCompare] swf/story/p_cy.xml:3:"), 1u);
        }
    }
}

TEST(TesterMain, NothingIsWatchedBeforeStartOrWithoutWatching) {
    for (bool watch : {true, false}) {
        TesterFixture f(watch);
        // Saved while no page runs. With watching on, the list must still hold just one "watch:ok"
        // at the end, so this save may not be made up for after the start.
        f.write("p_cy.xml", test::tester_description("BasicPage", "", "Cyn"));
        f.platform.run_for(3);
        EXPECT_EQ(f.traced("page_shown").size(), 0u);
        f.choose_and_start();
        f.write("p_cy.xml", test::tester_description("BasicPage", "", "Wedyn"));
        f.platform.run_for(3);
        EXPECT_EQ(f.reloads(), watch ? "watch:ok" : "none");
    }
}

TEST(TesterMain, AnEditedExportedSymbolShowsAfterAReload) {
    TesterFixture f;
    f.choose_and_start();
    // The colour a fresh Badge (exported by the page's bundle) is drawn in.
    auto badge = [&f] {
        // An unregistered Badge gives 0, which matches none of the colours expected below.
        // Otherwise its 10 by 10 square covers the whole image, pixel (5, 5) lies inside it, and
        // the mask keeps the 24 colour bits, so "#88ccee" reads as 0x88CCEE.
        auto made = f.platform.symbols().create("Badge");
        if (!made) return 0u;
        Image img(10, 10, Color::black());
        Renderer::draw_into(img, *made);
        return img.pixel(5, 5) & 0xFFFFFFu;
    };
    EXPECT_EQ(badge(), 0x88CCEEu);
    f.write("p.llb/bundle.json", test::tester_page_bundle("#ee8888"));
    f.key("F5");
    f.step(5);
    EXPECT_EQ(f.reloads(), "key:ok");
    EXPECT_EQ(badge(), 0xEE8888u);
    EXPECT_TRUE(f.platform.symbols().has("TurnPageBtn")) << "the library's names stay";
    EXPECT_EQ(f.logged("swf/story/p.llb defines its symbols and sounds afresh"), 1u);
    // A run that fails puts back the names of the page still shown.
    f.write("p_cy.xml", "<settings>");
    // Both files change, but the broken description makes the run fail. If the symbols of the
    // refused bundle stayed registered, the badge would be 0x123456 here.
    f.write("p.llb/bundle.json", test::tester_page_bundle("#123456"));
    f.key("F5");
    f.step(5);
    EXPECT_EQ(f.reloads(), "key:ok key:failed");
    EXPECT_EQ(badge(), 0xEE8888u);
}

TEST(TesterMain, BadFilesLeaveTheWindowAsItIs) {
    struct Case {
        const char* what;
        std::function<void(TesterFixture&)> spoil;
        const char* logged;
    } cases[] = {
        {"no bundle", [](TesterFixture& f) { std::filesystem::remove_all(f.folder + "/p.llb"); },
         "Main: [loadAsset] swf/story/p.llb:"},
        {"a malformed bundle", [](TesterFixture& f) { f.write("p.llb/bundle.json", "{\"format\":1,"); },
         "bundle swf/story/p.llb cannot be loaded"},
        {"no description", [](TesterFixture& f) { std::filesystem::remove(f.folder + "/p_cy.xml"); },
         "Main: [xmlCompare] swf/story/p_cy.xml:"},
        {"a description that is not XML", [](TesterFixture& f) { f.write("p_cy.xml", "<settings><page>"); },
         "Main: [xmlCompare] swf/story/p_cy.xml:1:"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TesterFixture f;
        c.spoil(f);
        f.choose_and_start();
        EXPECT_EQ(f.page(), nullptr);
        EXPECT_FALSE(f.main->window()->child_by_name("reloadBtn")->visible());
        EXPECT_EQ(f.logged(c.logged), 1u);
        EXPECT_EQ(f.traced("page_shown").size(), 0u);
        // Mended and saved, the page runs: the watcher retries what the start could not show.
        f.write("p.llb/bundle.json", test::tester_page_bundle());
        f.write("p_cy.xml", test::tester_description());
        f.platform.run_for(3);
        EXPECT_EQ(f.traced("page_shown").size(), 1u);
    }
}

TEST(TesterMain, AFolderWithoutALibraryCannotStart) {
    // The fixture always writes library.llb, so this test builds the platform and the tester by
    // hand around a book that has only a description.
    test::TempFolder book;
    book.write("swf/story/p_cy.xml", test::tester_description());
    PlatformConfig c;
    c.book_dir = book.path();
    Platform platform(c);
    PageTypeRegistry registry;
    add_book_page_types(registry, PageMode::Tester);
    std::vector<std::string> failures;
    tester::MainOptions o;
    o.folder = "swf/story";
    o.window =
        std::make_shared<FolderSource>(std::string(LLYFR_SOURCE_DIR) + "/apps/llyfr-tester/art/tester.llb");
    // Collects the message and returns, so start() also has to come back to the test after
    // reporting the failure, and must report it once.
    o.fail_startup = [&](const std::string& m) { failures.push_back(m); };
    tester::Main main(platform, registry, std::move(o));
    main.start();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("has no library.llb"), std::string::npos) << failures[0];
}

TEST(TesterMain, MusicIsLookedForInTheFolderThenTwoLevelsUp) {
    TesterFixture f;
    // One clip lies two levels above swf/story and the other beside the page. For
    // "audio/music/tune.wav" the tester first tries swf/story/audio/music/tune.wav, then climbs to
    // the book's root, and logs that it did.
    f.book.write("audio/music/tune.wav", test::silent_wav(2000));
    f.write("near.wav", test::silent_wav(2000));
    for (auto [music, file] :
         {std::pair{"near.wav", "swf/story/near.wav"}, {"audio/music/tune.wav", "audio/music/tune.wav"}}) {
        f.write("p_cy.xml", test::tester_description(
                                "BasicPage", std::string("music=\"") + music + "\" music_volume=\"0.7\""));
        // The first round has to choose the files and start; the second finds the page running and
        // reloads it to read the rewritten description.
        if (!f.main->started())
            f.choose_and_start();
        else
            f.key("F5"), f.step(5);
        f.step(3);
        auto plays = f.traced("sound_play");
        ASSERT_FALSE(plays.empty());
        nlohmann::json last;
        // The trace keeps the plays of both rounds, so the last one on the music channel belongs
        // to the description just written.
        for (auto& p : plays)
            if (p["channel"] == "music") last = p;
        EXPECT_EQ(last["file"], file) << music;
        EXPECT_EQ(last["volume"], 0.0) << "the whole number of 0.7, as the book reads it";
    }
    EXPECT_EQ(f.logged("swf/story/audio/music/tune.wav is not there; audio/music/tune.wav plays"), 1u);
}
