/*
 * Runs the DorrikTitle page and checks its spoken title, its two ways into the story and its
 * sticker. start_title() brings the page up, taps on the clips act on it, and the outcome is read
 * from `requests`, the played sounds and the settings in `vars`. Time matters: listen holds its
 * request back until the title has ended, while read leaves at once, so tests choose how long to
 * run before and after a tap.
 */
#include "CustomPageFixture.hpp"
#include "book/custom/DorrikTitle.hpp"

using namespace llyfr;
using namespace llyfr::book;

namespace {

struct TitleFixture : test::CustomPageFixture {
    std::shared_ptr<Clip> listen = part("btn_listen", 200, 500);
    std::shared_ptr<Clip> read = part("btn_read", 600, 500);
    std::shared_ptr<Clip> sticker = part("bone_sticker", 850, 100);

    void start_title(const std::string& language = "cy") {
        start(DorrikTitle::TYPE, "swf/story/title", R"(swipe="off" arrows="off" music="audio/cy/tune.mp3")",
              language);
    }
    DorrikTitle& title() { return static_cast<DorrikTitle&>(*page); }
};

void expect_first_page(const NewPageObject& r) {
    EXPECT_EQ(r.page_path, "swf/story/story_1");
    EXPECT_EQ(r.page_tran, "slide_right");
    EXPECT_TRUE(r.hide_toolbar);
    EXPECT_EQ(r.trans_speed, 1);
}

}  // namespace

TEST(DorrikTitle, SpeaksTheTitleOnceInItsLanguage) {
    for (const char* lang : {"cy", "en"}) {
        TitleFixture f;
        f.start_title(lang);
        f.step(3);
        auto music = f.plays("music");
        ASSERT_EQ(music.size(), 1u) << lang;
        // The page's settings name another music file, under "cy"; what plays must be the title in
        // the page's own language, and only once.
        EXPECT_EQ(music[0]["file"], std::string("audio/") + lang + "/title.mp3");
        EXPECT_EQ(f.title().lang_path, lang);
        const int frame = std::string(lang) == "en" ? 2 : 1;
        for (auto* c : {f.listen.get(), f.read.get(), f.sticker.get()}) {
            EXPECT_EQ(c->current_frame(), frame) << lang << " " << c->name();
            EXPECT_FALSE(c->is_playing());
        }
        EXPECT_FALSE(f.page->state().swipe_control->swipe_enabled());
        EXPECT_FALSE(f.page->state().swipe_control->arrows_enabled());
    }
}

TEST(DorrikTitle, ListenWaitsForTheTitleToEnd) {
    TitleFixture f;
    // Switched off first, so that the check after the tap can only pass if listen itself turned it
    // on.
    f.vars.set_text_voiceover(false);
    f.start_title();
    f.step(10);
    f.tap(*f.listen);
    EXPECT_TRUE(f.vars.text_voiceover());
    EXPECT_TRUE(f.requests.empty());
    f.tap(*f.listen);
    f.tap(*f.read);
    EXPECT_TRUE(f.requests.empty()) << "both ways in are closed once listen was chosen";
    // Runs past the full length of the title, counted from here, so the held request must have
    // come; the extra taps must not have added a second.
    f.platform.run_for(TitleFixture::TITLE_MS / 1000 + 0.1);
    ASSERT_EQ(f.requests.size(), 1u);
    expect_first_page(f.requests[0]);
    EXPECT_TRUE(f.vars.text_voiceover());
}

TEST(DorrikTitle, ListenAfterTheTitleGoesAtOnce) {
    TitleFixture f;
    f.start_title();
    f.platform.run_for(TitleFixture::TITLE_MS / 1000 + 0.2);
    ASSERT_TRUE(f.title().title_ended());
    f.tap(*f.listen);
    ASSERT_EQ(f.requests.size(), 1u);
    expect_first_page(f.requests[0]);
}

TEST(DorrikTitle, ReadSwitchesNarrationAndMarksOff) {
    TitleFixture f;
    f.start_title();
    f.step(5);
    f.tap(*f.read);
    EXPECT_FALSE(f.vars.text_voiceover());
    EXPECT_FALSE(f.vars.text_hightlight());
    ASSERT_EQ(f.requests.size(), 1u);
    expect_first_page(f.requests[0]);
}

// Listen also means being read to, in a book that reads to children; read turns it off. A
// book that does not offer it leaves the store's key alone.
TEST(DorrikTitle, ListenAndReadTurnReadingToMeOnAndOffWhereTheBookOffersIt) {
    for (bool offered : {false, true}) {
        ReadAlongOptions o;
        o.read_to_me = offered;
        ReadAlong read_along(o);
        for (bool listen : {true, false}) {
            SCOPED_TRACE(std::string(offered ? "offered, " : "not offered, ") + (listen ? "listen" : "read"));
            TitleFixture f;
            f.read_along = &read_along;
            // The key starts opposite to what the button would set. Listen begins at false and
            // ends true if offered; read begins at true and ends false. Where it is not offered,
            // the starting value must survive.
            if (!listen) f.vars.set_auto_read(true);
            f.start_title();
            f.step(5);
            f.tap(listen ? *f.listen : *f.read);
            EXPECT_EQ(f.vars.auto_read(), offered ? listen : !listen);
        }
    }
}

TEST(DorrikTitle, TheStickerSpeaksItsHintOnceAtATime) {
    TitleFixture f;
    f.start_title();
    f.tap(*f.sticker);
    f.tap(*f.sticker);
    EXPECT_EQ(f.plays("talking").size(), 1u);
    f.platform.run_for(1);
    f.tap(*f.sticker);
    EXPECT_EQ(f.plays("talking").size(), 2u) << "after the hint has ended it plays again";
}

TEST(DorrikTitle, LeavingBeforeTheTitleHasLoadedKeepsItSilent) {
    TitleFixture f;
    f.start_title();
    // No step runs between start and cleanUp(), so the title cannot have begun. The ten steps
    // after it give a late load the chance to start the sound.
    f.page->cleanUp();
    f.step(10);
    EXPECT_TRUE(f.plays("music").empty());
    f.tap(*f.listen);
    EXPECT_TRUE(f.requests.empty());
}
