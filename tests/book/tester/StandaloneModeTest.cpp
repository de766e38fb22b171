// What a page does differently when it runs alone in the page tester. Each row starts the same
// page with the same (app-like) context once as the book would and once in the tester's mode,
// and says what it saw; the two must be what each mode promises.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "book/activities/DrawPage.hpp"
#include "book/activities/GameFixture.hpp"
#include "book/activities/JigsawPage.hpp"
#include "book/activities/ShapePage.hpp"
#include "book/activities/SpotTheDifPage.hpp"
#include "book/custom/CustomPageFixture.hpp"
#include "book/custom/DorrikTitle.hpp"
#include "book/page/PageAssetSetup.hpp"
#include "book/page/PageSwipeControl.hpp"
#include "book/sound/SoundControl.hpp"
#include "book/sound/VoiceOverControl.hpp"

using namespace llyfr;
using namespace llyfr::book;

namespace {

// A story page of three blocks in the middle of a catalogue (title, story_1, end, bones), with
// a narration per block in the book.
struct StoryPage : test::CustomPageFixture {
    // The registry is replaced before it is filled, so the page types in it are those added for
    // this mode alone.
    explicit StoryPage(PageMode mode) {
        registry = PageTypeRegistry();
        add_book_page_types(registry, mode);
        for (int k = 0; k < 3; ++k)
            book.write("audio/n" + std::to_string(k) + ".wav", test::silent_wav(1500));
        // Much longer than the narrations, so a row that finds it stopped cannot be seeing its
        // natural end.
        add_sound("tune", 60000);
    }
    // The three blocks share one voice_over entry. The narration path goes into the description as
    // given, which lets a row ask for a file outside the book.
    void start_story(const std::string& narration = "audio/n0.wav", const std::string& type = "BasicPage") {
        std::string body =
            "<texts><text>Un dau</text><text>Tri</text><text>Pedwar</text></texts><voice_overs>";
        body += "<voice_over object_path=\"" + narration +
                "\" highlight_stamps=\"Un:100,dau:300,undefined:900\"/>";
        body += "</voice_overs>";
        start(type.c_str(), "swf/story/story_1", "", "cy", body);
    }
    // Valid only after the page has been started; before that there is no page to ask.
    PageSwipeControl& swipe() { return *page->state().swipe_control; }
    // Two characters, left then right: "LR" when both arrows show, "-R" at a first block in the
    // tester.
    std::string arrows() {
        return std::string(page->state().btn_left->visible() ? "L" : "-") +
               (page->state().btn_right->visible() ? "R" : "-");
    }
    // Searches the raw JSON lines of the trace, not decoded text. A quote in a message is stored
    // there as \", so callers have to write "\\\"swf/story/end\\\"" to find a quoted path.
    size_t logged(const std::string& text) {
        size_t n = 0;
        for (auto& line : platform.trace().captured())
            if (line.find("\"log\"") != std::string::npos && line.find(text) != std::string::npos) n++;
        return n;
    }
};

// Hosts the activity pages. It registers silent clips under the prompt names, so that a prompt can
// start and leave a sound_play record without real audio.
struct GamePage : test::GameFixture {
    explicit GamePage(PageMode mode) {
        registry = PageTypeRegistry();
        add_book_page_types(registry, mode);
        for (const char* sound : {"find_5_dif_sfx_cy", "numbers_in_place_sfx_cy", "colour_in_cy",
                                  "do_you_want_to_paint_sfx_cy"}) {
            auto wav = test::silent_wav(1000);
            platform.sounds().add(
                sound, SoundLoader::decode_bytes(sound, std::vector<uint8_t>(wav.begin(), wav.end())).sound);
        }
    }
    // The talking clips started, by file.
    std::string prompts() {
        // Joins the files in the order they started. "none" stands for no prompt at all, which is
        // a result some rows expect.
        std::string out;
        for (auto& j : traced("sound_play"))
            if (j["channel"] == "talking") out += (out.empty() ? "" : " ") + j["file"].get<std::string>();
        return out.empty() ? "none" : out;
    }
};

std::string join(std::initializer_list<std::string> parts) {
    std::string out;
    for (auto& p : parts) out += (out.empty() ? "" : " ") + p;
    return out;
}

// One difference between the modes: seen builds a page in the given mode, plays the scene and sums
// up what happened in a string, which must equal app in the book and tester in the page tester.
struct Row {
    const char* what;
    std::function<std::string(PageMode)> seen;
    const char* app;
    const char* tester;
};

}  // namespace

TEST(StandaloneMode, EachPartBehavesAsTheTesterNeeds) {
    const Row rows[] = {
        {"page number",
         [](PageMode m) {
             // story_1 is second in the catalogue after title, and pages count from 0, so the book
             // says 1. The tester says 0 although the context it gets is the same.
             StoryPage f(m);
             f.start_story();
             return std::to_string(f.page->state().asset_control->page_num());
         },
         "1", "0"},
        {"neighbour previews loaded",
         [](PageMode m) {
             StoryPage f(m);
             f.start_story();
             f.step(6);
             // The neighbours of story_1 are title and end, which makes two loads in the book. The
             // tester must not touch either.
             return std::to_string(f.logged("loading asset: app:/swf/story/"));
         },
         "2", "0"},
        {"change_page asks for a page",
         [](PageMode m) {
             StoryPage f(m);
             f.start_story();
             f.page->change_page("swf/story/end", "instant");
             // The first number counts pages asked for, the second the refusals logged. "1 0" is a
             // request passed on, "0 1" a request turned into a log line.
             return std::to_string(f.requests.size()) + " " +
                    std::to_string(f.logged("\\\"swf/story/end\\\" (instant) is not opened"));
         },
         "1 0", "0 1"},
        {"dragging with young-reader mode off",
         [](PageMode m) {
             StoryPage f(m);
             // Set before the page starts, as in the other rows that change a setting. The arrow
             // is judged by its alpha, because it can be clear and still count as visible.
             f.vars.set_swipe_control(false);
             f.start_story();
             return join({f.swipe().swipe_enabled() ? "drags" : "no drags",
                          f.page->state().btn_right->alpha() == 1 ? "arrows" : "clear arrows"});
         },
         "drags clear arrows", "no drags arrows"},
        {"arrows off still hides them",
         [](PageMode m) {
             StoryPage f(m);
             // The description's own switch wins in both modes, so the tester must not force its
             // arrows back on.
             f.start(BasicPage::TYPE, "swf/story/story_1", R"(arrows="off")", "cy",
                     "<texts><text>Un</text></texts>");
             return f.arrows() + (f.swipe().arrows_enabled() ? " heard" : " deaf");
         },
         "-- deaf", "-- deaf"},
        {"arrows through three blocks and past the last",
         [](PageMode m) {
             StoryPage f(m);
             f.start_story();
             // The first reading is taken before any key, so four presses give five. In the tester
             // the third press passes the last block and drops the right arrow, and the fourth
             // changes nothing: "-R LR LR L- L-". The book keeps both arrows and asks for a page
             // once, not twice.
             std::string seen = f.arrows();
             for (int i = 0; i < 4; ++i) {
                 f.platform.input().key_down("Right");
                 f.step();
                 f.platform.input().key_up("Right");
                 f.step(40);
                 seen += ' ';
                 seen += f.arrows();
             }
             return seen + " asked " + std::to_string(f.requests.size());
         },
         "LR LR LR LR LR asked 1", "-R LR LR L- L- asked 0"},
        {"a step leaves the other sounds",
         [](PageMode m) {
             StoryPage f(m);
             f.start_story();
             // A second SoundControl on the same platform stands for sound that is not the page's
             // own. Only one step follows the key, so the step itself must be what stops it.
             SoundControl music(f.platform);
             music.play_sound_by_name("tune");
             f.step(2);
             f.platform.input().key_down("Right");
             f.step();
             return std::string(music.effects_channel().playing() ? "playing" : "stopped");
         },
         "stopped", "playing"},
        {"narration with narration switched off",
         [](PageMode m) {
             StoryPage f(m);
             f.vars.set_text_voiceover(false);
             f.start_story();
             f.step(35);
             auto plays = f.plays("narration");
             // Returns the count instead of reading plays[0] from a list that may be empty, so a
             // missing narration shows up as "plays 0".
             if (plays.size() != 1) return std::string("plays ") + std::to_string(plays.size());
             // Switching off while the page runs is checked as well as starting switched off. The
             // book's voice channel stays at 0, and the tester's stays at 1 both times.
             f.swipe().voiceover_off();
             return plays[0]["file"].get<std::string>() + " at " +
                    std::to_string(plays[0]["volume"].get<int>()) + ", then " +
                    std::to_string(
                        static_cast<int>(f.swipe().state().sound_control->state().voice_channel.volume()));
         },
         "audio/n0.wav at 0, then 0", "audio/n0.wav at 1, then 1"},
        {"narration leaving the book",
         [](PageMode m) {
             StoryPage f(m);
             // Paths in a description are taken from the book's root, so "../../" is put in front
             // to climb out of swf/story. With the extra "../" the path goes one level above the
             // root; neither mode plays it, and only the tester says why.
             f.start_story("../n0.wav");
             f.step(35);
             return std::to_string(f.plays("narration").size()) + " " +
                    std::to_string(f.logged("\\\"../../../n0.wav\\\" from swf/story/ leaves the book"));
         },
         "0 0", "0 1"},
        {"title: sound, hint, book title, listen",
         [](PageMode m) {
             // One tapped title page gives five answers: whether the title music and the sticker's
             // hint played, where the book title stands, whether listen asked for story_1, and
             // whether narration is still on.
             StoryPage f(m);
             auto sticker = f.part("bone_sticker", 850, 100);
             auto listen = f.part("btn_listen", 200, 500);
             f.part("btn_read", 600, 500);
             f.part("book_title", 300, 100);
             f.vars.set_language("en");
             f.add_sound("find_obj_en", 800);
             f.start(DorrikTitle::TYPE, "swf/story/title", R"(swipe="off" arrows="off")", "en");
             f.step(3);
             f.tap(*sticker);
             f.step(3);
             f.tap(*listen);
             auto* title = f.root->find_as<Clip>("scene.book_title");
             // A request for story_1 lands in requests or, in the tester, in the log, so adding
             // both counts it in either mode. The book title reads "as drawn" while it plays; once
             // stopped, its frame number is given.
             return join(
                 {"title " + std::to_string(f.plays("music").size()),
                  "hint " + std::to_string(f.plays("talking").size()),
                  "book_title " + (title->is_playing() ? std::string("as drawn")
                                                       : std::to_string(title->current_frame())),
                  "story_1 " + std::to_string(f.requests.size() + f.logged("\\\"swf/story/story_1\\\"")),
                  f.vars.text_voiceover() ? "narration on" : "narration off"});
         },
         "title 1 hint 1 book_title as drawn story_1 0 narration on",
         "title 0 hint 0 book_title 2 story_1 1 narration on"},
        {"spot-the-difference prompt",
         [](PageMode m) {
             // The fixture starts the same page type in both modes, so a different prompt can only
             // come from the mode. Two steps are enough for the prompt to start.
             GamePage f(m);
             f.start(SpotTheDifPage::TYPE);
             f.step(2);
             return f.prompts();
         },
         "spot_cy", "find_5_dif_sfx_cy"},
        {"shape puzzle prompt",
         [](PageMode m) {
             GamePage f(m);
             f.start(ShapePage::TYPE);
             f.step(2);
             return f.prompts();
         },
         "jigsaw_cy", "none"},
        {"jigsaw prompt",
         [](PageMode m) {
             GamePage f(m);
             f.start(JigsawPage::TYPE);
             f.step(2);
             return f.prompts();
         },
         "jigsaw_cy", "none"},
        {"colouring prompt",
         [](PageMode m) {
             GamePage f(m);
             f.start(DrawPage::TYPE);
             f.step(2);
             return f.prompts();
         },
         "colour_in_cy", "do_you_want_to_paint_sfx_cy"},
    };
    // Each call to seen builds its own page, so the tester's run inherits nothing from the book's
    // run before it.
    for (const Row& row : rows) {
        EXPECT_EQ(row.seen(PageMode::App), row.app) << row.what << ", in the book";
        EXPECT_EQ(row.seen(PageMode::Tester), row.tester) << row.what << ", in the tester";
    }
}

TEST(StandaloneMode, TheShapePromptNeedsItsPageLink) {
    // The tester never passes a link; a page reached as puzzle_2 would have its prompt.
    GamePage f(PageMode::Tester);
    // The prompt's name ends in the language, so this must be "cy" to match the clips registered
    // by GamePage.
    book::GlobalVars::static_language = "cy";
    PageContext ctx;
    ctx.asset_swf = f.root;
    ctx.page_xml = std::make_shared<const PageDescription>(PageDescription::parse(
        R"(<settings><page type="ShapePage"/></settings>)", "swf/games/puzzle_2_cy.xml"));
    // The context is filled by hand so that it can carry this link. The shape puzzle row above,
    // without it, expects "none" in the same mode.
    ctx.page_link = ShapePage::TESTER_PROMPT_PAGE;
    f.page = std::dynamic_pointer_cast<ActivityPage>(f.registry.create(ShapePage::TYPE, f.platform));
    f.platform.stage().add_child(f.page);
    f.page->init(ctx);
    f.step(2);
    EXPECT_EQ(f.prompts(), "numbers_in_place_sfx_cy");
}
