/*
 * Runs BookCheck over a book with planted faults and compares the messages with the expected
 * texts, lines and counts. Most tests make a temporary copy of the catalogued part of that book,
 * change a description, the settings or the library, and check again; others check single pages of
 * the planted book with check_page or start the command-line tool and read its exit status. Where
 * the order of messages is part of the result the lists are compared directly; elsewhere both
 * sides are sorted, or single messages are counted so that a duplicate shows.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "book/check/BookCheck.hpp"
#include "book/shell/BookPageTypes.hpp"
#include "book/shell/SubMenuKinds.hpp"
#include "platform/files/BookFiles.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
using namespace llyfr::book;
namespace fs = std::filesystem;

namespace {

// The tests read from this folder and do not write to it; one that needs a change works on a
// BookCopy.
const std::string PLANTED = std::string(LLYFR_TEST_DATA) + "/books/check";

// The texts keep the order in which the checker holds its messages, so comparing two such lists
// also checks that order.
std::vector<std::string> texts(const BookCheck& c) {
    std::vector<std::string> out;
    for (auto& m : c.messages()) out.push_back(m.text());
    return out;
}

// The runtime's own page types.
const PageTypeRegistry& page_types() {
    // The registry is filled on the first call and lives until the program ends, so a checker can
    // be given a reference to it without any question of lifetime.
    static const PageTypeRegistry types = [] {
        PageTypeRegistry r;
        add_book_page_types(r);
        return r;
    }();
    return types;
}

// The toolbar's menu kinds the runtime knows.
const SubMenuRegistry& submenu_kinds() {
    // Handed to BookCheck by address as a third argument, which some tests leave out.
    static const SubMenuRegistry kinds = [] {
        SubMenuRegistry r;
        add_submenu_kinds(r);
        return r;
    }();
    return kinds;
}

// The folders of the planted book that hold pages no menu names.
const char* const UNNAMED_FOLDERS[] = {"swf/games", "swf/bones", "swf/toys", "swf/orphans"};

// A copy of the planted book's two catalogued pages, its settings and its library; pages of the
// other folders join it by `take`.
struct BookCopy {
    test::TempFolder tmp;
    BookCopy() {
        // Everything is copied first and the four folders are then deleted, so the copy yields the
        // findings of the catalogued pages alone and tests can compare whole lists.
        fs::copy(PLANTED, tmp.path(), fs::copy_options::recursive);
        for (const char* folder : UNNAMED_FOLDERS) fs::remove_all(tmp / folder);
    }
    // The planted page `from` (its bundle and descriptions), as page `to`.
    void take(const std::string& from, std::string to = {}) {
        if (to.empty()) to = from;
        // The constructor deleted folders such as swf/games, and fs::copy does not make missing
        // parents, so the folder is created again first. A bundle is a folder itself, hence the
        // recursive copy below.
        fs::create_directories(fs::path(tmp / to).parent_path());
        fs::copy(PLANTED + "/" + from + ".llb", tmp / (to + ".llb"), fs::copy_options::recursive);
        for (const char* lang : {"cy", "en"})
            fs::copy(PLANTED + "/" + from + "_" + lang + ".xml", tmp / (to + "_" + lang + ".xml"));
    }
    void write(const std::string& rel, const std::string& text) {
        // The stream is a temporary: it replaces an existing file and is closed at the end of the
        // statement, so the text is on disk before the next check. The folder must exist already.
        std::ofstream(tmp / rel, std::ios::binary) << text;
    }
    void remove(const std::string& rel) { fs::remove_all(tmp / rel); }
    // A clean pair of descriptions for story_1, with `body` inside the Welsh one.
    void story_1(const std::string& body) {
        const char* clean = "<settings>\n<page type=\"BasicPage\"/>\n</settings>\n";
        write("swf/story/story_1_en.xml", clean);
        write("swf/story/story_1_cy.xml",
              "<settings>\n<page type=\"BasicPage\"/>\n" + body + "</settings>\n");
    }
    // The files are opened afresh for each call, so whatever was written or removed since the last
    // call counts.
    std::vector<std::string> check() {
        BookFiles book(tmp.path());
        BookCheck c(book, page_types(), &submenu_kinds());
        c.run();
        return texts(c);
    }
};

struct ToolRun {
    // Stays -1 when the tool could not be started or did not exit normally.
    int status = -1;
    std::string out;
};
ToolRun run_tool(const std::string& dir) {
    ToolRun r;
    // Built by appending: GCC 12 warns falsely (-Wrestrict) about some chains of operator+.
    std::string cmd = "'";
    // The path stands between single quotes for the shell, so it may hold spaces but no single
    // quote. Standard error is dropped, and `out` gets standard output only.
    cmd.append(LLYFR_BIN_DIR).append("/llyfr-check' '").append(dir).append("' 2>/dev/null");
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    // A line longer than the buffer arrives in several pieces, and appending them puts it together
    // again.
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) r.out += buf;
    // pclose gives a wait status, not an exit code, so the code must be taken out of it before it
    // can be compared with 0, 1 or 2.
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace

TEST(BookCheck, FindsThePlantedFaultsWithTheirLines) {
    BookCopy copy;
    BookFiles book(copy.tmp.path());
    BookCheck check(book, page_types());
    check.run();
    EXPECT_EQ(texts(check),
              (std::vector<std::string>{
                  "swf/story/story_1_cy.xml:7: anim object_path: \"scene.cat\" names nothing in the bundle; "
                  "this entry "
                  "and the later anims entries are not bound",
                  "swf/story/story_1_en.xml:3: warning: page music_volume: \"0.5\" is read as the whole "
                  "number 0 (silence)",
                  "swf/story/story_1_en.xml:5: anim stop: \"scene\" has no frame label \"finish\"",
                  "swf/story/story_1_en.xml:14: voice_over object_path: the narration file "
                  "\"audio/story_1_2_en.wav\" is "
                  "missing",
              }));
    EXPECT_EQ(check.error_count(), 3u);
    EXPECT_EQ(check.warning_count(), 1u);
}

TEST(BookCheck, WhatEachEntryNamesIsLookedForInTheBundleAndTheBook) {
    struct Case {
        std::string body;
        std::string expect;  // the one message, without its file
    } cases[] = {
        {"<buttons>\n<button object_path=\"scene.door\" type=\"basic\"/>\n</buttons>\n",
         ":4: button object_path: \"scene.door\" names nothing in the bundle: can't find a button movieclip"},
        {"<buttons>\n<button object_path=\"scene.seed_btn\" type=\"basic\" "
         "action=\"play_sound:scene.seed_btn\"/>\n</buttons>\n",
         ":4: button action play_sound: \"scene.seed_btn\" has no frame label \"end_sound\""},
        {"<buttons>\n<button object_path=\"scene.seed_btn\" type=\"basic\" "
         "action=\"play_anim:scene:middle\"/>\n</buttons>\n",
         ":4: button action play_anim: \"scene\" has no frame label \"middle\""},
        {"<buttons>\n<button object_path=\"scene.seed_btn\" type=\"animOnClick\" "
         "action=\"change_page:swf/story/story_9:fade_in\"/>\n</buttons>\n",
         ":4: button action change_page: there is no page \"swf/story/story_9\""},
        {"<buttons>\n<button object_path=\"scene.seed_btn\" type=\"basic\" action=\"play_anim:scene\" "
         "action_if=\"tl_check:scene.seed_btn:40\"/>\n</buttons>\n",
         ":4: button action_if: frame 40 is outside the 35 frames of \"scene.seed_btn\"; the action never "
         "runs"},
        {"<anims>\n<anim object_path=\"scene\" trigger=\"text1,0,gotoAndPlay(120)\"/>\n</anims>\n",
         ":4: anim trigger: frame 120 is outside the 100 frames of \"scene\""},
        {"<anims>\n<anim object_path=\"scene\" action=\"change_page:swf/story/title:fade_in\"/>\n</anims>\n",
         ":4: warning: anim action: \"swf/story/title\" looks like a page path where a frame belongs "
         "(change_page:frame:page path:transition); no page change happens"},
        {"<anims>\n<anim object_path=\"scene\" "
         "onClick=\"change_page:end:swf/story/nowhere:slide_right\"/>\n</anims>\n",
         ":4: anim onClick: there is no page \"swf/story/nowhere\""},
        {"<anims>\n<anim object_path=\"scene.seed_btn\" dorrik_bone=\"scene.seed_btn.bone\"/>\n</anims>\n",
         ":4: anim dorrik_bone: \"scene.seed_btn.bone\" names nothing in the bundle"},
        {"<anims>\n<anim object_path=\"scene\" auto_play=\"false\"/>\n</anims>\n",
         ":4: warning: anim auto_play: \"false\" has no effect; only \"no\" stops the clip at the start"},
        {"<anims>\n<anim object_path=\"scene\" gotoAndPlay=\"5:start\" gotoAndStop=\"end:101\"/>\n</anims>\n",
         ":4: anim gotoAndStop: frame 101 is outside the 100 frames of \"scene\""},
        // Narration: the times in order, one per word and the end, and within the sound (1 s).
        {"<texts><text>one two</text></texts>\n<voice_overs>\n<voice_over "
         "object_path=\"audio/story_1_1_cy.wav\" "
         "highlight_stamps=\"one:10,two:5,undefined:600\"/>\n</voice_overs>\n",
         ":5: voice_over highlight_stamps: time 5 of \"two\" does not come after 10"},
        {"<texts><text>one two</text></texts>\n<voice_overs>\n<voice_over "
         "object_path=\"audio/story_1_1_cy.wav\" "
         "highlight_stamps=\"one:10,two:300,undefined:5000,\"/>\n</voice_overs>\n",
         ":5: voice_over highlight_stamps: the end 5000 ms lies after the end of the narration (1000 ms)"},
        {"<texts><text>one two</text></texts>\n<voice_overs>\n<voice_over "
         "object_path=\"audio/story_1_1_cy.wav\" "
         "highlight_stamps=\"one:10,undefined:600\"/>\n</voice_overs>\n",
         ":5: voice_over highlight_stamps: 2 times for 2 words; want one per word and the end"},
        {"<texts><text>one</text></texts>\n<anims>\n<anim object_path=\"scene\" "
         "trigger=\"text3,0,gotoAndPlay(2)\"/>\n</anims>\n",
         ":5: warning: anim trigger: the page has 1 text blocks, so \"text3\" never begins"},
    };
    // One copy serves all cases, because story_1 rewrites both descriptions each time and nothing
    // of the case before remains.
    BookCopy book;
    for (auto& c : cases) {
        SCOPED_TRACE(c.body);
        book.story_1(c.body);
        // The whole list must be this one message, so a case also fails if the rest of its entry
        // draws a finding.
        EXPECT_EQ(book.check(), std::vector<std::string>{"swf/story/story_1_cy.xml" + c.expect});
    }
}

// A type the runtime does not have still shows a page, the basic one: a warning.
TEST(BookCheck, PageTypesTheRuntimeDoesNotHaveAreWarnedOf) {
    // Type names are compared with their case: \"basicpage\" is warned of although BasicPage
    // exists. A page element without a type is accepted silently.
    struct Case {
        const char* page;
        const char* expect;  // null: nothing
    } cases[] = {
        {"<page type=\"BasicPage\"/>", nullptr},
        {"<page/>", nullptr},
        {"<page type=\"basicpage\"/>",
         ":2: warning: page type: \"basicpage\" is not a page type of the runtime; the page runs as "
         "\"BasicPage\""},
        {"<page type=\"SpotTheDiffPage\"/>",
         ":2: warning: page type: \"SpotTheDiffPage\" is not a page type of the runtime; the page runs as "
         "\"BasicPage\""},
    };
    BookCopy book;
    for (auto& c : cases) {
        SCOPED_TRACE(c.page);
        book.story_1("");
        book.write("swf/story/story_1_cy.xml", std::string("<settings>\n") + c.page + "\n</settings>\n");
        auto expect = c.expect ? std::vector<std::string>{std::string("swf/story/story_1_cy.xml") + c.expect}
                               : std::vector<std::string>{};
        EXPECT_EQ(book.check(), expect);
    }
}

TEST(BookCheck, MissingFilesOfAPageAreReportedWhereTheCatalogueNamesIt) {
    BookCopy book;
    book.story_1("");
    book.remove("swf/story/story_1_en.xml");
    auto no_description = book.check();
    ASSERT_EQ(no_description.size(), 1u);
    // rfind with position 0 gives 0 only if the message starts with this text. The reason that
    // follows it is left open.
    EXPECT_EQ(no_description[0].rfind("xml/settings.xml:10: page \"swf/story/story_1\": its description "
                                      "swf/story/story_1_en.xml cannot be read",
                                      0),
              0u)
        << no_description[0];

    book.remove("swf/story/story_1.llb");
    // Removing the English description was the first fault. Writing the pair again leaves the
    // bundle as the only thing missing, and the title page's buttons now lead to no page in either
    // language.
    book.story_1("");
    EXPECT_EQ(
        book.check(),
        (std::vector<std::string>{
            "swf/story/title_cy.xml:5: button action change_page: there is no page \"swf/story/story_1\"",
            "swf/story/title_en.xml:5: button action change_page: there is no page \"swf/story/story_1\"",
            "xml/settings.xml:10: page \"swf/story/story_1\": its bundle swf/story/story_1.llb is missing"}));

    // Named by nothing, the pages are still found in their folder.
    book.write("xml/settings.xml", "<settings>\n<pages_pages/>\n</settings>\n");
    // With no menu entry to blame, the missing bundle is reported at each description, and as a
    // warning. The title page is still checked, since its buttons are reported again. The settings
    // file itself is at fault for having no start page.
    EXPECT_EQ(
        book.check(),
        (std::vector<std::string>{
            "xml/settings.xml:1: no start_page path",
            "swf/story/story_1_cy.xml: warning: page \"swf/story/story_1\" has no bundle "
            "swf/story/story_1.llb; this description cannot be shown",
            "swf/story/story_1_en.xml: warning: page \"swf/story/story_1\" has no bundle "
            "swf/story/story_1.llb; this description cannot be shown",
            "swf/story/title_cy.xml:5: button action change_page: there is no page \"swf/story/story_1\"",
            "swf/story/title_en.xml:5: button action change_page: there is no page \"swf/story/story_1\""}));
}

TEST(BookCheck, TheToolPrintsFindingsAndFailsOnlyOnErrors) {
    ToolRun planted = run_tool(PLANTED);
    // The exit status is 1 when there are errors, 0 when there are only warnings or nothing, and 2
    // for a folder that is not there.
    EXPECT_EQ(planted.status, 1);
    EXPECT_NE(
        planted.out.find("swf/story/story_1_en.xml:5: anim stop: \"scene\" has no frame label \"finish\"\n"),
        std::string::npos)
        << planted.out;

    BookCopy clean;
    // auto_play=\"false\" draws a warning and no error, which gives a book that has a finding but
    // must still pass.
    clean.story_1("<anims>\n<anim object_path=\"scene\" auto_play=\"false\"/>\n</anims>\n");
    ToolRun warned = run_tool(clean.tmp.path());
    EXPECT_EQ(warned.status, 0);
    EXPECT_NE(warned.out.find(": warning: "), std::string::npos);

    EXPECT_EQ(run_tool(clean.tmp / "nothing_here").status, 2);
}

TEST(BookCheck, TheSampleBookPasses) {
    std::string sample = std::string(LLYFR_BUILD_DIR) + "/books/sample";
    // The sample lies in the build folder and may not have been made, in which case the test is
    // skipped and does not fail. Only errors count below; warnings are let through.
    if (!fs::exists(sample + "/xml/settings.xml")) GTEST_SKIP() << "the sample book is not built";
    BookFiles book(sample);
    BookCheck check(book, page_types());
    check.run();
    EXPECT_EQ(check.error_count(), 0u) << (check.messages().empty() ? "" : check.messages()[0].text());
}

TEST(BookCheck, TheLibraryHasThePartsTheRuntimeCreatesByName) {
    BookCopy book;
    book.story_1("");
    EXPECT_EQ(book.check(), std::vector<std::string>{}) << "the planted book's library is complete";

    // Break it: no sticker, a text layer whose second block has no text field and one frame.
    std::ifstream in(book.tmp / "library.llb/bundle.json");
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Replaces the first occurrence of `what`. A failed ASSERT returns from the lambda alone, so
    // the test goes on with `json` unchanged and then also fails at the comparison of the
    // messages.
    auto cut = [&](const std::string& what, const std::string& with) {
        auto at = json.find(what);
        ASSERT_NE(at, std::string::npos) << what;
        std::string out;
        out.reserve(json.size() + with.size());
        out.append(json, 0, at).append(with).append(json, at + what.size());
        json.swap(out);
    };
    // The name is the last of its list, so the comma before it has to go with it, or the file
    // would no longer be valid JSON.
    cut("\"TurnPageBtn\",\n  \"DorrikBoneSticker\"", "\"TurnPageBtn\"");
    // One renamed part gives three messages, since its text field and highlight sprite are looked
    // for by paths through \"swipe_2\".
    cut("\"name\": \"swipe_2\"", "\"name\": \"swipe_two\"");
    book.write("library.llb/bundle.json", json);
    EXPECT_EQ(
        book.check(),
        (std::vector<std::string>{
            "library.llb/bundle.json: \"PageSwipeControl\" has no \"swipe_2\" (the text layer reaches it)",
            "library.llb/bundle.json: \"PageSwipeControl\" has no \"swipe_2.bubble_txt\" (the text layer "
            "reaches it)",
            "library.llb/bundle.json: \"PageSwipeControl\" has no \"swipe_2.highlight_sprite\" (the text "
            "layer reaches it)",
            "library.llb/bundle.json: exports no \"DorrikBoneSticker\" (the bone-found sticker)"}));

    // Without the library there is one message for the whole, and none for each part that would
    // have been looked for in it.
    book.remove("library.llb");
    EXPECT_EQ(book.check(), std::vector<std::string>{
                                "library.llb: the artwork library: its bundle library.llb is missing"});
}

// [SECTION] page types with checks of their own

namespace {

// The runtime's types, and the games' in case they are not registered yet.
const PageTypeRegistry& game_page_types() {
    static const PageTypeRegistry types = [] {
        PageTypeRegistry r;
        add_book_page_types(r);
        // A type that is already registered keeps its own factory. One that is not gets a factory
        // that returns null, which makes its name known to the registry.
        for (const char* t : {"SpotTheDifPage", "ShapePage"})
            if (!r.has(t)) r.add(t, [](Platform&) { return nullptr; });
        return r;
    }();
    return types;
}

std::vector<std::string> check_pages(const std::string& dir, std::initializer_list<const char*> pages) {
    BookFiles book(dir);
    BookCheck c(book, game_page_types());
    c.check_library();
    for (const char* p : pages) c.check_page(p, "xml/settings.xml", 1);
    return texts(c);
}

}  // namespace

// Pages under swf/games of the planted book, outside its catalogue, each with faults of its type.
TEST(BookCheck, GamePagesAreCheckedByTheirType) {
    // Both pictures are checked against the numbering find_1, find_2 and so on, so a gap, a stray
    // name or a part in one picture alone is a fault of its own. A marker shows piece n on frame n
    // + 1: with 3 pieces the last needs frame 4, and \"found2\" has 3 frames. The missing back
    // page is a matter of the Welsh description only.
    EXPECT_EQ(
        check_pages(PLANTED, {"swf/games/spot_faults"}),
        (std::vector<std::string>{
            "swf/games/spot_faults.llb/bundle.json: \"theImage1.mc_array.find_2\" needs four frames (not "
            "found and found, in each picture)",
            "swf/games/spot_faults.llb/bundle.json: \"theImage1.mc_array\" holds \"tree\", which is no "
            "difference (find_1, find_2, ...); it is not armed",
            "swf/games/spot_faults.llb/bundle.json: \"theImage1.mc_array\" has no \"find_3\"; differences "
            "are "
            "numbered from 1 without gaps",
            "swf/games/spot_faults.llb/bundle.json: \"theImage2.mc_array\" has no \"find_4\"; the difference "
            "is marked in the first picture only",
            "swf/games/spot_faults.llb/bundle.json: \"theImage2.mc_array.find_5\" is not in the first "
            "picture; it is never armed",
            "swf/games/spot_faults.llb/bundle.json: marker \"found2\" has 3 frames; with 3 pieces it needs 4 "
            "(frame n + 1 shows piece n)",
            "swf/games/spot_faults.llb/bundle.json: the bundle has no marker \"found3\" (a clip)",
            "swf/games/spot_faults.llb/bundle.json: warning: the bundle takes the pointer at the middle of "
            "\"btn_back\" (60, 50), which lies beneath it",
            "swf/games/spot_faults_cy.xml:3: page back_page: a SpotTheDifPage needs one; without it the back "
            "button does nothing",
        }));
    // The first message is about the library, yet the spot page's check gave no such message: the
    // parts for a page type are looked at when a page of that type is checked. There are 4 pieces
    // here, so a marker needs 5 frames and \"scene.found_6\" has nothing to stand for.
    EXPECT_EQ(
        check_pages(PLANTED, {"swf/games/shape_faults"}),
        (std::vector<std::string>{
            "library.llb/bundle.json: \"ShapePage\" has no \"congratulation_window.no_btn.btn_txt\" (the "
            "ShapePage reaches it)",
            "swf/games/shape_faults.llb/bundle.json: \"scene\" must lie at the page's origin, unscaled and "
            "unturned (pieces follow the finger in page coordinates); it lies at (10, 0)",
            "swf/games/shape_faults.llb/bundle.json: warning: \"scene.object_2\" starts 54 px from its "
            "outline; a tap where it lies places it",
            "swf/games/shape_faults.llb/bundle.json: warning: \"scene.object_3\": its reference point (its "
            "origin) lies off its drawing",
            "swf/games/shape_faults.llb/bundle.json: \"scene\" has no \"object_4\"; objects are numbered "
            "from 1 "
            "without gaps",
            "swf/games/shape_faults.llb/bundle.json: \"scene.object_5\" has no outline \"scene.fit_5\"; it "
            "cannot be placed and does not count",
            "swf/games/shape_faults.llb/bundle.json: warning: \"scene.fit_6\" has no object "
            "\"scene.object_6\"",
            "swf/games/shape_faults.llb/bundle.json: marker \"scene.found_2\" has 2 frames; with 4 pieces it "
            "needs 5 (frame n + 1 shows piece n)",
            "swf/games/shape_faults.llb/bundle.json: the bundle has no marker \"scene.found_3\" (a clip)",
            "swf/games/shape_faults.llb/bundle.json: the bundle has no marker \"scene.found_4\" (a clip)",
            "swf/games/shape_faults.llb/bundle.json: warning: marker \"scene.found_6\" stands for no piece "
            "(there are 4); it never fills",
            "swf/games/shape_faults_en.xml:2: page type \"ShapePage\": no sound \"jigsaw_en\" or \"jigsaw\" "
            "in "
            "the library or the bundle (the spoken prompt as the page starts); it stays silent",
        }));
}

// The jigsaw and colouring pages of the planted book, with faults of their types and of their
// library symbols.
TEST(BookCheck, JigsawAndColouringPagesAreCheckedByTheirType) {
    const std::string lib = "library.llb/bundle.json: ";
    const std::string jig = "swf/games/jigsaw_faults.llb/bundle.json: ";
    // shape_5 starts at (700, 500) and measures 200 x 225, so it reaches to (900, 725) and past
    // the picture, which is a warning. shape_6 is 5000 wide, over the limit of 4096, and is an
    // error even though its height is only 100.
    EXPECT_EQ(
        check_pages(PLANTED, {"swf/games/jigsaw_faults"}),
        (std::vector<std::string>{
            lib + "\"JigsawPage\" has no \"puzzle_holder.mask_layer\" (the JigsawPage reaches it)",
            jig + "the bundle has no \"scene.jigsaw_lines\"; the board shows no cut lines",
            jig + "warning: the bundle has no \"scene.jigsaw_border\"; the finished picture has no frame",
            jig + "\"scene.jigsaw_shapes\" holds \"tree\", which is no outline (shape_1, shape_2, ...); it "
                  "makes no piece",
            jig + "\"scene.jigsaw_shapes\" has no \"shape_2\"; outlines are numbered from 1 without gaps",
            jig + "\"scene.jigsaw_shapes.shape_4\" draws nothing from its origin; it makes no piece",
            jig + "warning: \"scene.jigsaw_shapes.shape_5\" at (700, 500), 200 x 225 px, reaches outside the "
                  "picture; that part of the piece is clear",
            jig + "\"scene.jigsaw_shapes.shape_6\" is 5000 x 100 px; a piece is at most 4096 px a side",
            "swf/games/jigsaw_faults_cy.xml:3: page back_page: a JigsawPage needs one; without it the back "
            "button does nothing",
            "swf/games/jigsaw_faults_en.xml:2: page type \"JigsawPage\": no sound \"jigsaw_en\" or "
            "\"jigsaw\" in "
            "the library or the bundle (the spoken prompt as the page starts); it stays silent",
        }));
    // The findings apart from sounds; the loop below adds those for the sounds. The two are
    // written in groups, not in the checker's order.
    std::vector<std::string> draw = {
        lib + "\"DrawPage.pallette_btn_2\" has 1 frame; it needs 2 (the DrawPage reaches it)",
        lib + "\"DrawPage\" has no \"pallette_btn_18\" (the DrawPage reaches it)",
        lib +
            "\"DrawPage.btn_back\" is one of the five lowest children, which lie beneath the painting (the "
            "backdrop)",
        "swf/games/draw_faults.llb/bundle.json: the bundle has no \"scene.draw_lines\"; there is no line "
        "art",
    };
    // Two languages with two sounds each add four messages. A sound with the language suffix or
    // one without it would do, so each message names both.
    for (const char* lang : {"cy", "en"})
        for (auto [id, what] : {std::pair{"colour_in", "the spoken prompt as the page starts"},
                                std::pair{"camera_sfx", "the shutter when a picture is saved"}})
            draw.push_back(std::string("swf/games/draw_faults_") + lang +
                           ".xml:2: page type \"DrawPage\": no sound \"" + id + "_" + lang + "\" or \"" + id +
                           "\" in the library or the bundle (" + what + "); it stays silent");
    // Sorting both sides takes the order out of the comparison, but a message given twice would
    // still fail it.
    auto found = check_pages(PLANTED, {"swf/games/draw_faults"});
    std::sort(found.begin(), found.end());
    std::sort(draw.begin(), draw.end());
    EXPECT_EQ(found, draw);
}

// The sweep checks each page once, its bundle once whichever of its descriptions is read, and a
// library symbol once for the whole book.
TEST(BookCheck, TheSweepChecksEachGamePageAndLibrarySymbolOnce) {
    BookCopy book;
    book.story_1("");
    book.take("swf/games/shape_faults");
    // A second page of the same type with the same faults: its own findings must appear again,
    // while those about the shared library symbol must not.
    book.take("swf/games/shape_faults", "swf/games/shape_2");
    std::string settings = llyfr::test::read_file(book.tmp / "xml/settings.xml");
    settings.insert(
        settings.find("</menu_buttons>"),
        "<button btn_name=\"btnGame\" visible=\"yes\" submenu=\"GameMenu\" submenu_node=\"game_pages\"/>\n");
    // Everything from the closing tag on is replaced by the new category and a new closing tag.
    // The first page is listed twice, under two names, and must still be checked once.
    settings.replace(
        settings.find("</settings>"), std::string::npos,
        "  <game_pages>\n    <page img=\"img/a.png\" path=\"swf/games/shape_faults\" name=\"a\"/>\n"
        "    <page img=\"img/b.png\" path=\"swf/games/shape_2\" name=\"b\"/>\n"
        "    <page img=\"img/a.png\" path=\"swf/games/shape_faults\" name=\"again\"/>\n"
        "  </game_pages>\n</settings>\n");
    book.write("xml/settings.xml", settings);
    BookFiles files(book.tmp.path());
    BookCheck c(files, game_page_types());
    c.run();
    // Counts equal texts, so a repeated finding shows as 2 and an absent one as 0.
    std::map<std::string, int> seen;
    for (auto& m : texts(c)) seen[m]++;
    EXPECT_EQ(
        seen["library.llb/bundle.json: \"ShapePage\" has no \"congratulation_window.no_btn.btn_txt\" (the "
             "ShapePage reaches it)"],
        1);
    for (const char* page : {"shape_faults", "shape_2"}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(seen[std::string("swf/games/") + page +
                       ".llb/bundle.json: the bundle has no marker \"scene.found_3\" (a clip)"],
                  1);
        EXPECT_EQ(
            seen[std::string("swf/games/") + page +
                 "_en.xml:2: page type \"ShapePage\": no sound \"jigsaw_en\" or \"jigsaw\" in the library "
                 "or the bundle (the spoken prompt as the page starts); it stays silent"],
            1);
    }
    // The menu's own warnings aside: this book has none of the entries' thumbnails and captions.
    auto about_pages = std::count_if(c.messages().begin(), c.messages().end(),
                                     [](const CheckMessage& m) { return m.file != BookCheck::SETTINGS; });
    // One finding is about the library symbol, and each of the two pages has 11: ten about its
    // bundle and one about the missing sound. That makes 23 outside the settings file.
    EXPECT_EQ(size_t(about_pages), 1 + 2 * 11u);
}

// llyfr-check --page: one bundle and one description, in the book two folders above the bundle.
TEST(BookCheck, OnePageIsCheckedWithItsTypeAsTheTesterRunsIt) {
    // Works like run_tool but passes --page with a bundle and a description. The result stays at
    // status -1 if the tool cannot be started.
    auto page = [](const std::string& bundle, const std::string& description) {
        ToolRun r;
        std::string cmd = "'";
        cmd.append(LLYFR_BIN_DIR).append("/llyfr-check' --page '").append(bundle).append("' '");
        cmd.append(description).append("' 2>/dev/null");
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return r;
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) r.out += buf;
        int st = ::pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return r;
    };
    ToolRun spot = page(PLANTED + "/swf/games/spot_faults.llb", PLANTED + "/swf/games/spot_faults_en.xml");
    EXPECT_EQ(spot.status, 1);
    EXPECT_NE(spot.out.find("swf/games/spot_faults.llb/bundle.json: the bundle has no marker \"found3\""),
              std::string::npos)
        << spot.out;
    // The Welsh description, which lacks its back page, is not the one asked for.
    EXPECT_EQ(spot.out.find("spot_faults_cy.xml"), std::string::npos) << spot.out;

    ToolRun shape = page(PLANTED + "/swf/games/shape_faults.llb", PLANTED + "/swf/games/shape_faults_cy.xml");
    EXPECT_EQ(shape.status, 1);
    EXPECT_NE(shape.out.find("library.llb/bundle.json: \"ShapePage\" has no"), std::string::npos)
        << shape.out;
    EXPECT_EQ(shape.out.find("jigsaw_en"), std::string::npos) << "the Welsh prompt is there";

    // This description does not lie in the bundle's folder. The status is 2, as for a missing
    // book, and not the 1 that stands for findings.
    EXPECT_EQ(page(PLANTED + "/swf/games/spot_faults.llb", "/tmp/elsewhere.xml").status, 2);
}

TEST(BookCheck, TheToolbarIsCheckedAsTheRuntimeBuildsIt) {
    BookCopy book;
    book.story_1("");
    // This file has neither \"game_pages\" nor \"page1\". The Welsh one lacks only the first, so
    // the button's label is reported for both languages and the caption of story_1 for English
    // alone.
    book.write("xml/language_en.xml",
               "<language>\n<page_title>Title</page_title>\n<pages_pages>Pages</pages_pages>\n</language>\n");
    book.write("xml/settings.xml", R"(<settings>
<menu_buttons>
<button btn_name="btnPages" visible="yes" submenu="PageMenu" submenu_node="pages_pages" align="centre"/>
<button btn_name="btnGame" visible="yes" submenu="GameMenu" submenu_node="game_pages" align="middle"/>
<button btn_name="btnPages" visible="Yes" submenu="PageMenu"/>
<button btn_name="btnPages" visible="yes" submenu="SettingsScreen" align="right"/>
</menu_buttons>
<start_page path="swf/story/title"/>
<pages_pages>
<page img="img/title.png" path="swf/story/title" name="page_title"/>
<page path="swf/story/story_1" name="page1"/>
<page img="img/story_9.png" path="swf/story/title" visible="no"/>
<page img="../img/title.png" path="swf/story/title" name="page_title"/>
<page img="xml/settings.xml" path="swf/story/title" name="page_title" visible="No"/>
</pages_pages>
</settings>
)");
    const std::string s = "xml/settings.xml:";
    // The two uses of `visible` fall to opposite sides when the value is not recognised. A button
    // shows only for exactly \"yes\", so \"Yes\" hides it; a page is hidden only for \"no\" or
    // \"false\", so \"No\" leaves it showing.
    EXPECT_EQ(
        book.check(),
        (std::vector<std::string>{
            s + "4: warning: button \"btnGame\": align \"middle\" is none of \"left\", \"right\", "
                "\"centre\"; "
                "the button stands at x 0",
            s + "4: button \"btnGame\": the library exports no \"btnGame\"; there is no button",
            s + "4: button \"btnGame\": the library exports no \"GameMenu\" for its menu; there is no button",
            s + "4: warning: button \"btnGame\": the label key \"game_pages\" is not in xml/language_cy.xml; "
                "the label stays empty",
            s + "4: warning: button \"btnGame\": the label key \"game_pages\" is not in xml/language_en.xml; "
                "the label stays empty",
            s + "4: warning: button \"btnGame\": the category element \"game_pages\" is not in the file; its "
                "menu is empty",
            s + "5: warning: button \"btnPages\": visible \"Yes\" is not \"yes\"; the button is hidden",
            s + "6: button \"btnPages\": no menu kind \"SettingsScreen\"; there is no button",
            s + "11: menu page \"swf/story/story_1\": no thumbnail (img); the menu leaves the page out",
            s + "11: warning: menu page \"swf/story/story_1\": the caption key \"page1\" is not in "
                "xml/language_en.xml; the caption stays empty",
            s + "12: warning: menu page \"swf/story/title\": the thumbnail \"img/story_9.png\" is missing",
            s + "13: menu page \"swf/story/title\": the thumbnail \"../img/title.png\" is not a path inside "
                "the book; the menu leaves the page out",
            s + "14: warning: menu page \"swf/story/title\": visible \"No\" is neither \"no\" nor \"false\"; "
                "the page is shown",
            s + "14: menu page \"swf/story/title\": the thumbnail \"xml/settings.xml\" cannot be used: "
                "xml/settings.xml is not an image this program reads (unknown image type); the menu leaves "
                "the page out",
        }));
}

TEST(BookCheck, TheLibraryHasTheToolbarsParts) {
    BookCopy book;
    book.story_1("");
    std::ifstream in(book.tmp / "library.llb/bundle.json");
    std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each rename takes away one part that is reached by name, in four different symbols, so four
    // messages are expected. The names change but the structure stays valid JSON.
    for (auto [what, with] : {std::pair{"\"name\": \"btn_open_sprite\"", "\"name\": \"open\""},
                              std::pair{"\"name\": \"btn_down\"", "\"name\": \"down\""},
                              std::pair{"\"name\": \"scrollbtn_up\"", "\"name\": \"up\""},
                              std::pair{"\"name\": \"object_txt\"", "\"name\": \"caption\""}}) {
        auto at = json.find(what);
        ASSERT_NE(at, std::string::npos) << what;
        json.replace(at, std::string(what).size(), with);
    }
    book.write("library.llb/bundle.json", json);
    EXPECT_EQ(
        book.check(),
        (std::vector<std::string>{
            "library.llb/bundle.json: \"Toolbar\" has no \"btn_toolbar.btn_open_sprite\" (the toolbar "
            "reaches it)",
            "library.llb/bundle.json: \"MenuList\" has no \"scrollbtn_up\" (the menus' row reaches it)",
            "library.llb/bundle.json: \"MenuObject\" has no \"object_txt\" (the menu thumbnail reaches it)",
            "library.llb/bundle.json: \"btnPages\" has no \"btn_down\" (the toolbar's button reaches it)",
        }));
}

// The toy pages under swf/toys of the planted book, each with faults of its type.
TEST(BookCheck, ToyPagesAreCheckedByTheirType) {
    const std::string ball = "swf/toys/ball_faults.llb/bundle.json: ";
    const std::string plate = "swf/toys/plate_faults.llb/bundle.json: ";
    std::vector<std::string> want = {
        ball +
            "\"scene.physics_layer\" must lie at the scene's origin, unscaled and unturned (its children's "
            "places are the boxes')",
        ball + "\"scene.physics_layer.flat\" has no finite, non-zero size and place; it makes no box",
        ball +
            "warning: \"scene.ball_mc\" starts inside the box \"physics_layer.post\"; the engine pushes it "
            "out "
            "at once",
        plate +
            "warning: \"scene.carrot_bowl\" has 3 frames: 2 portions, so the four plates cannot all be "
            "served",
        plate +
            "\"scene.lettice_bowl\" has 1 frame; a bowl needs two or more (full, then one fewer portion a "
            "frame)",
        plate + "\"scene\" has no bowl \"brocolli_bowl\" (a clip); that vegetable is left out",
        plate + "\"scene\" has no carried portion \"brocolli_mouse\"; that vegetable is left out",
        plate + "\"scene.plate_2\" has no \"carrot\"; it cannot take that vegetable",
        plate + "\"scene\" has no plate \"plate_4\"; it takes nothing",
        "swf/toys/plate_faults_en.xml:2: page type \"PlateVeg\": no sound \"spinach_sfx_en\" or "
        "\"spinach_sfx\" in "
        "the library or the bundle (a vegetable's name); it stays silent",
        "swf/toys/ball_faults_cy.xml:2: page type \"BallBounce\": no sound \"3_bounce_2_sfx_cy\" or "
        "\"3_bounce_2_sfx\" in the library or the bundle (a bounce); it stays silent",
    };
    auto found = check_pages(PLANTED, {"swf/toys/ball_faults", "swf/toys/plate_faults"});
    // Each of these messages must appear exactly once, whatever its place among the others.
    for (auto& w : want) EXPECT_EQ(std::count(found.begin(), found.end(), w), 1) << w;
    // Once per page, whichever of its descriptions is read; the fall off the display too.
    EXPECT_EQ(std::count_if(
                  found.begin(), found.end(),
                  [](const std::string& f) { return f.find("falls for ten seconds") != std::string::npos; }),
              1);
    // The total of 22 keeps further messages from slipping in: `want` spells out 11, the fall is
    // counted by itself, and the other ten are covered by this number alone.
    EXPECT_EQ(found.size(), 3u + 1 + 4 + 6 + 8);
}

// The bones page and the seed clock game under swf/bones of the planted book, with faults of
// their types.
TEST(BookCheck, TheBonesAndClockPagesAreCheckedByTheirType) {
    // No suffix here, since the same stem serves for the bundle and for the descriptions in both
    // languages.
    const std::string bones = "swf/bones/bones_faults";
    const std::string clock = "swf/bones/clock_faults.llb/bundle.json: ";
    // Nine rooms, of which two show bone 3, cover eight bones; the two left over are 4 and 9. The
    // message about too few rooms and the one about bones without a room therefore both appear.
    std::vector<std::string> want = {
        bones + ".llb/bundle.json: \"scene.dorrik_title\" has 1 frame; it needs two (Welsh, then English)",
        bones +
            "_cy.xml:2: page type \"DorrikBones\": 9 rooms (anim entries with dorrik_result); a bones page "
            "has ten, one for each bone of the story",
        bones + "_cy.xml:2: page type \"DorrikBones\": no room shows bone 4, 9 (dorrik_result)",
        bones +
            "_cy.xml:7: anim object_path: the room \"scene.room_4\" has 1 frame; a room needs two (without "
            "its bone, then with it)",
        bones + "_cy.xml:8: anim dorrik_result: bone 3 has a room already (line 7); each bone 0 to 9 has one",
        bones +
            "_en.xml:7: anim object_path: the room \"scene.room_4\" has 1 frame; a room needs two (without "
            "its bone, then with it)",
        bones +
            "_en.xml:13: anim object_path: \"scene.room_10\" names nothing in the bundle; this entry and "
            "the later anims entries are not bound",
        clock +
            "\"scene\" must lie at the page's origin, unscaled and unturned (a dragged seed follows the "
            "finger in page coordinates)",
        clock + "\"scene.mound2\" has 2 frames; it needs 3",
        clock + "\"scene.mound3.seed\" has 30 frames; it needs 37",
        clock + "\"scene\" has no \"mound4.seed.flowerHead\"",
        clock + "\"scene.mound5.water\" has 10 frames; it needs 14",
        clock + "\"scene\" has no \"mound7\"",
        clock + "\"scene\" has no \"seed9\"",
    };
    // The planted book's library has none of the three clips, in either language.
    for (const char* lang : {"cy", "en"})
        for (const char* id :
             {"dorrik_hidden_17_bones_sfx", "well_done_all_bones_sfx", "still_more_bones_sfx"})
            want.push_back(bones + "_" + lang + ".xml:2: page type \"DorrikBones\": no sound \"" + id + "_" +
                           lang);
    auto found = check_pages(PLANTED, {"swf/bones/bones_faults", "swf/bones/clock_faults"});
    // The sound entries in `want` stop after the language suffix, so all are compared as
    // beginnings of a message. Each must fit exactly one, and the equal sizes checked afterwards
    // leave no room for others: 14 written out and 6 from the loop.
    for (auto& w : want)
        EXPECT_EQ(std::count_if(found.begin(), found.end(),
                                [&](const std::string& f) { return f.rfind(w, 0) == 0; }),
                  1)
            << w;
    EXPECT_EQ(found.size(), want.size());
    // Room entries carry auto_play "false" as their form: no warning of it.
    for (auto& f : found) EXPECT_EQ(f.find("auto_play"), std::string::npos) << f;
}

namespace {

const char* BONE_PAGE =
    "<settings>\n<page type=\"BasicPage\"/>\n<anims>\n"
    "<anim object_path=\"scene.seed_btn\" stop=\"1\" onClick=\"play\" dorrik_bone=\"scene.seed_btn.seed\"/>\n"
    "</anims>\n</settings>\n";

}  // namespace

// The story is the menu that holds the bones page: its pages 1 to 10 hide one bone each, and a
// bone anywhere else is warned of.
TEST(BookCheck, EachStoryPageHidesOneBone) {
    // Builds a story of ten pages, with or without the bones page in its menu, and returns the
    // sorted findings about bones on pages under swf/story.
    auto check = [](bool with_bones_page) {
        BookCopy book;
        std::string entries;
        for (int k = 1; k <= 10; ++k) {
            const std::string page = "swf/story/story_" + std::to_string(k);
            // The copy holds the bundle of story_1 already; pages 2 to 10 are made from it.
            if (k > 1)
                fs::copy(book.tmp / "swf/story/story_1.llb", book.tmp / (page + ".llb"),
                         fs::copy_options::recursive);
            for (const char* lang : {"cy", "en"}) book.write(page + "_" + lang + ".xml", BONE_PAGE);
            entries += "<page img=\"img/story_1.png\" path=\"" + page + "\" name=\"page1\"/>\n";
        }
        book.write("swf/story/story_2_cy.xml", "<settings>\n<page type=\"BasicPage\"/>\n</settings>\n");
        book.write(
            "swf/story/story_3_cy.xml",
            "<settings>\n<page type=\"BasicPage\"/>\n<anims>\n"
            "<anim object_path=\"scene.seed_btn\" onClick=\"play\" dorrik_bone=\"scene.seed_btn.seed\"/>\n"
            "<anim object_path=\"scene.seed_btn\" onClick=\"play\" dorrik_bone=\"scene.seed_btn\"/>\n"
            "</anims>\n</settings>\n");
        // The title is not one of the ten story pages, so a bone on it is out of place.
        book.write("swf/story/title_en.xml",
                   "<settings>\n<page type=\"BasicPage\"/>\n<anims>\n<anim object_path=\"scene\" "
                   "dorrik_bone=\"scene\"/>\n"
                   "</anims>\n</settings>\n");
        if (with_bones_page) book.take("swf/bones/bones_faults");
        if (with_bones_page)
            entries += "<page img=\"img/story_1.png\" path=\"swf/bones/bones_faults\" name=\"page1\"/>\n";
        std::string settings = llyfr::test::read_file(book.tmp / "xml/settings.xml");
        // Replaces the stretch from the entry of story_1 up to the end of the menu and keeps what
        // stands before it. The second argument of replace is a length, hence the difference of
        // the two positions.
        settings.replace(settings.find("<page img=\"img/story_1.png\""),
                         settings.find("</pages_pages>") - settings.find("<page img=\"img/story_1.png\""),
                         entries);
        book.write("xml/settings.xml", settings);
        std::vector<std::string> about_bones;
        // The second condition asks for the path at the very start, which keeps out the bones
        // page's own faults: that page lies in another folder.
        for (auto& m : book.check())
            if (m.find("bone") != std::string::npos && m.find("swf/story/") == 0) about_bones.push_back(m);
        std::sort(about_bones.begin(), about_bones.end());
        return about_bones;
    };
    EXPECT_EQ(
        check(true),
        (std::vector<std::string>{
            "swf/story/story_2_cy.xml:2: page \"swf/story/story_2\" is story page 2 but hides no bone "
            "(anim dorrik_bone); its room on the bones page stays empty",
            "swf/story/story_3_cy.xml:5: anim dorrik_bone: a second bone on the page (the first at line "
            "4); a page hides one, and only the last is its bone",
            "swf/story/title_en.xml:4: warning: anim dorrik_bone: only the story's pages 1 to 10 hide the "
            "bones the bones page shows; a find here is not kept as one of them",
        }));
    EXPECT_TRUE(check(false).empty()) << "without a bones page no menu is the story";
}

// Beyond the catalogue: the pages a shown menu hides, and the pages a page type asks for in
// its code (the end page's bones page, the bones page's clock game), each checked once.
TEST(BookCheck, TheSweepVisitsHiddenPagesAndThePagesTypesAskFor) {
    BookCopy book;
    book.story_1("");
    fs::copy(book.tmp / "swf/story/title.llb", book.tmp / "swf/story/end.llb", fs::copy_options::recursive);
    for (const char* lang : {"cy", "en"})
        book.write(std::string("swf/story/end_") + lang + ".xml",
                   "<settings>\n<page type=\"DorrikEnd\"/>\n</settings>\n");
    // No menu names this page. It gets the path that the end page asks for, so that the request
    // finds it.
    book.take("swf/bones/bones_faults", "swf/story/bones");
    book.take("swf/bones/clock_faults");
    std::string settings = llyfr::test::read_file(book.tmp / "xml/settings.xml");
    settings.insert(
        settings.find("</pages_pages>"),
        "<page img=\"img/story_1.png\" path=\"swf/story/end\" name=\"page1\"/>\n"
        "<page img=\"img/story_1.png\" path=\"swf/bones/clock_faults\" name=\"page1\" visible=\"false\"/>\n");
    book.write("xml/settings.xml", settings);
    auto found = book.check();
    // Counts the messages that hold the given text anywhere, so a test can name just the telling
    // part.
    auto count = [&](const std::string& piece) {
        return std::count_if(found.begin(), found.end(),
                             [&](const std::string& f) { return f.find(piece) != std::string::npos; });
    };
    EXPECT_EQ(count("swf/bones/clock_faults.llb/bundle.json: \"scene\" has no \"mound7\""), 1)
        << "the hidden page";
    EXPECT_EQ(count("swf/story/bones.llb/bundle.json: \"scene.dorrik_title\" has 1 frame"), 1) << "the end's";
    // The clock game the bones page asks for is missing, said where the bones page gives its type.
    EXPECT_GE(count("swf/story/bones_cy.xml:2: page \"swf/story/clock_game\""), 1);
    // Each asked-for page is reported through one description, the Welsh one. Several messages may
    // stand there, for the bundle and for each description, which is why that count has only a
    // lower bound.
    EXPECT_EQ(count("swf/story/bones_en.xml:2: page \"swf/story/clock_game\""), 0) << "once";
    EXPECT_EQ(count("swf/story/story_1_cy.xml"), 0)
        << "story_1, in the menu and asked for, is clean and seen once";
}

// Every page under swf/ is checked, also those no menu or page type names, each once and as the
// catalogue's are: the planted book's findings are its catalogued pages', those of each page of
// the other folders checked alone, and those of the page one of them asks for; a bundle or a
// description alone is warned of.
TEST(BookCheck, TheSweepChecksThePagesNothingNamesOnce) {
    // The planted book is read in place here, because a BookCopy would lack the very folders this
    // test is about.
    BookFiles book(PLANTED);
    BookCheck whole(book, page_types(), &submenu_kinds());
    whole.run();
    std::vector<std::string> found;
    for (std::string m : texts(whole)) {
        // Some texts hold the full path of the book, which depends on the machine. It is cut out
        // wherever it occurs, and the search starts again after each cut until none is left.
        for (size_t at; (at = m.find(PLANTED + "/")) != std::string::npos;) m.erase(at, PLANTED.size() + 1);
        found.push_back(m);
    }

    // The copy has the catalogued pages but not the four other folders, so its findings make the
    // first part of the list. The temporary lives until the end of this statement, and the result
    // is a vector of its own.
    std::vector<std::string> want = BookCopy().check();
    auto alone =
        check_pages(PLANTED, {"swf/bones/bones_faults", "swf/bones/clock_faults", "swf/games/draw_faults",
                              "swf/games/jigsaw_faults", "swf/games/shape_faults", "swf/games/spot_faults",
                              "swf/toys/ball_faults", "swf/toys/plate_faults"});
    want.insert(want.end(), alone.begin(), alone.end());
    const std::string asked = "swf/bones/bones_faults_cy.xml:2: page \"swf/story/clock_game\": ";
    want.push_back(asked + "its bundle swf/story/clock_game.llb is missing");
    for (const char* lang : {"cy", "en"}) {
        const std::string d = std::string("swf/story/clock_game_") + lang + ".xml";
        want.push_back(asked + "its description " + d + " cannot be read: " + d + " does not exist");
    }
    want.push_back(
        "swf/orphans/bare.llb: warning: page \"swf/orphans/bare\" has no description "
        "(swf/orphans/bare_cy.xml, "
        "swf/orphans/bare_en.xml); nothing shows this bundle");
    want.push_back(
        "swf/orphans/lost_en.xml: warning: page \"swf/orphans/lost\" has no bundle swf/orphans/lost.llb; "
        "this "
        "description cannot be shown");
    // This page lies three folders deep and has no English description, so it draws two messages.
    // Its Welsh description is enough to have it treated as a page and not as a bundle alone.
    want.push_back(
        "swf/orphans/drafts/half.llb: warning: page \"swf/orphans/drafts/half\": its folder does not lie two "
        "levels below the book's root, so the page tester cannot run it");
    want.push_back(
        "swf/orphans/drafts/half.llb: page \"swf/orphans/drafts/half\": its description "
        "swf/orphans/drafts/half_en.xml cannot be read: swf/orphans/drafts/half_en.xml does not exist");
    // Duplicates survive the sorting, so a page visited twice would make the lists differ.
    std::sort(found.begin(), found.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(found, want);
}

// A page named in another spelling is the same page; a linked folder is not entered (this one
// would go round for ever), and a link leading out of the book is warned of.
TEST(BookCheck, TheSweepFollowsThePathRulesOfTheRuntime) {
    BookCopy book;
    test::TempFolder outside;
    outside.write("leak.llb/bundle.json", "{}");
    // The target is taken from the folder of the link, so swf/again leads back to swf and holds
    // itself again without end.
    fs::create_directory_symlink(".", book.tmp / "swf/again");
    fs::create_directory_symlink(outside / "leak.llb", book.tmp / "swf/story/leak.llb");
    std::string settings = llyfr::test::read_file(book.tmp / "xml/settings.xml");
    // The 24 characters are path=, the two quotes and the 17 of swf/story/story_1. The new
    // spelling, with .. and a doubled slash, leads to the same page.
    settings.replace(settings.find("path=\"swf/story/story_1\""), 24, "path=\"swf/story/../story//story_1\"");
    book.write("xml/settings.xml", settings);
    auto found = book.check();
    // Four are the planted findings of the two catalogued pages and the fifth is the link out of
    // the book. Had the new spelling or the looping link made a second page of story_1, there
    // would be more. The assertion also guards the uses of front and back.
    ASSERT_EQ(found.size(), 5u) << ::testing::PrintToString(found);
    EXPECT_NE(found.front().find("story_1_cy.xml:7: anim object_path: \"scene.cat\""), std::string::npos);
    EXPECT_EQ(found.back().rfind("swf/story/leak.llb: warning: not read: ", 0), 0u) << found.back();
    EXPECT_NE(found.back().find("outside"), std::string::npos) << found.back();
}

TEST(BookCheck, ReadAlongHelpsAreReadAsTheRuntimeReadsThem) {
    BookCopy book;
    book.story_1("");
    std::ifstream in(book.tmp / "xml/settings.xml");
    std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto end = settings.rfind("</settings>");
    const int line =
        static_cast<int>(std::count(settings.begin(), settings.begin() + static_cast<long>(end), '\n')) + 1;
    // Inserts into the untouched `settings` text each time, so the elements of one call are gone
    // in the next. Only messages about these two elements are returned.
    auto with = [&](const std::string& elements) {
        book.write("xml/settings.xml", settings.substr(0, end) + elements + settings.substr(end));
        std::vector<std::string> found;
        for (auto& m : book.check())
            if (m.find("read_along") != std::string::npos || m.find("highlight") != std::string::npos)
                found.push_back(m);
        return found;
    };
    const std::string at = "xml/settings.xml:" + std::to_string(line);
    EXPECT_TRUE(with("<read_along word_tap=\"yes\" read_to_me=\"yes\" duck=\"yes\"/>\n<highlight "
                     "colour=\"#FFC107\"/>\n")
                    .empty())
        << "a library without a settings screen has no switch to miss";
    // Two elements on two lines give messages at `line` and `line` + 1. The radius draws none, and
    // the filter would have let one through.
    EXPECT_EQ(with("<read_along word_tap=\"on\"/>\n<highlight colour=\"amber\" radius=\"4\"/>\n"),
              (std::vector<std::string>{
                  at + ": warning: read_along: word_tap=\"on\" reads as off; write \"yes\" or \"no\"",
                  "xml/settings.xml:" + std::to_string(line + 1) +
                      ": warning: highlight: colour \"amber\" is not #RRGGBB; the plain marks are used",
              }));

    // A settings screen drawn without the switch: a warning only for a book that reads to children.
    std::ifstream lin(book.tmp / "library.llb/bundle.json");
    std::string library((std::istreambuf_iterator<char>(lin)), std::istreambuf_iterator<char>());
    const std::string exports = "\"exports\": [";
    auto e = library.find(exports);
    ASSERT_NE(e, std::string::npos);
    // The name goes in front of the list and the symbol in front of the others, each with a comma
    // after it, which is valid because neither is empty. The symbol has no content, so the screen
    // exists but has no autoread_btn.
    library.insert(e + exports.size(), "\"AboutScreen\", ");
    auto symbols = library.find("\"symbols\": {");
    ASSERT_NE(symbols, std::string::npos);
    library.insert(symbols + std::string("\"symbols\": {").size(), "\"AboutScreen\": {}, ");
    book.write("library.llb/bundle.json", library);
    EXPECT_TRUE(with("<read_along word_tap=\"yes\"/>\n").empty());
    EXPECT_EQ(with("<read_along read_to_me=\"yes\"/>\n"),
              (std::vector<std::string>{at + ": warning: read_along: read_to_me is on, but the library's "
                                             "\"AboutScreen\" has no \"autoread_btn\"; the settings screen "
                                             "shows no switch for it"}));
}

TEST(BookCheck, APairIsReadAsThePageTesterReadsIt) {
    BookCopy b;
    b.write("swf/story/near.wav", "");
    // The target exists by now, and without the overwrite option the copy would throw.
    fs::copy(PLANTED + "/audio/music.wav", b.tmp / "swf/story/near.wav",
             fs::copy_options::overwrite_existing);
    // The music names three files: one found in the page's folder, one two levels up and one in
    // neither place. Narration paths get ../../ in front: from swf/story that leads to the root,
    // so audio/story_1_1_en.wav is found. The second path starts with ../ itself, which makes
    // three steps up from a folder two levels deep and leaves the book.
    b.write("swf/story/story_1_cy.xml", R"(<settings>
<page type="BasicPage" music="near.wav:audio/music.wav:audio/nowhere.wav" back_page="swf/story/title"/>
<buttons><button object_path="scene.seed_btn" type="basic" action="change_page:swf/story/title:slide_left"/></buttons>
<texts><text>Un</text><text>Dau</text></texts>
<voice_overs>
<voice_over object_path="audio/story_1_1_en.wav" highlight_stamps="Un:10,undefined:300"/>
<voice_over object_path="../story_1_2_en.wav" highlight_stamps="Dau:10,undefined:300"/>
</voice_overs>
</settings>
)");
    BookFiles book(b.tmp.path());
    BookCheck c(book, page_types(), &submenu_kinds());
    c.check_pair("swf/story/story_1.llb", "swf/story/story_1_cy.xml");
    std::string all;
    for (auto& t : texts(c)) all += t + "\n";
    // `found` says whether the text must occur in the joined messages or must be absent from them.
    // The texts that must be absent are the files that do exist.
    struct Want {
        const char* text;
        bool found;
    } wants[] = {
        // Music from the folder, else two levels up, as the tester looks for it.
        {"\"near.wav\"", false},
        {"\"audio/music.wav\"", false},
        {"swf/story/story_1_cy.xml:2: page music: \"audio/nowhere.wav\" is neither in the tester's folder "
         "nor two "
         "levels above it",
         true},
        {"swf/story/story_1_cy.xml:2: warning: page back_page: asks for \"swf/story/title\", which the page "
         "tester "
         "does not open",
         true},
        {"swf/story/story_1_cy.xml:3: warning: button action change_page: asks for \"swf/story/title\", "
         "which the "
         "page tester does not open",
         true},
        // Narration: "../../" from the folder, so the book's own paths read as in the book.
        {"story_1_1_en.wav", false},
        {"swf/story/story_1_cy.xml:7: voice_over object_path: \"../../../story_1_2_en.wav\" from the "
         "tester's "
         "folder leaves the book",
         true},
    };
    for (auto& w : wants) EXPECT_EQ(all.find(w.text) != std::string::npos, w.found) << w.text << "\n" << all;

    // The tester reads both files from one folder.
    BookCheck elsewhere(book, page_types(), &submenu_kinds());
    b.write("xml/loose_cy.xml", "<settings><page/></settings>");
    elsewhere.check_pair("swf/story/story_1.llb", "xml/loose_cy.xml");
    auto joined = [](const BookCheck& k) {
        std::string s;
        for (auto& t : texts(k)) s += t + "\n";
        return s;
    };
    // The result must be 0, so this warning has to be the first message and not just one among
    // them.
    EXPECT_EQ(joined(elsewhere).find("xml/loose_cy.xml: warning: the page tester reads the bundle and the "
                                     "description from one folder, swf/story"),
              0u)
        << joined(elsewhere);
}

TEST(BookCheck, APageTheTesterCannotRunIsWarnedOf) {
    BookCopy b;
    // The page swf/flat lies directly in swf, one level below the root, while swf/story/story_1
    // lies in a folder two levels below it.
    b.take("swf/story/story_1", "swf/flat");
    BookFiles book(b.tmp.path());
    BookCheck c(book, page_types(), &submenu_kinds());
    c.check_page("swf/flat", "xml/settings.xml", 4);
    ASSERT_FALSE(c.messages().empty());
    EXPECT_EQ(
        c.messages()[0].text(),
        "xml/settings.xml:4: warning: page \"swf/flat\": its folder does not lie two levels below the book's "
        "root, so the page tester cannot run it");
    // A second checker, so that the warning about the first page is not among the messages looked
    // at here. Other findings of the page are allowed; only the tester must not be mentioned.
    BookCheck deep(book, page_types(), &submenu_kinds());
    deep.check_page("swf/story/story_1", "xml/settings.xml", 5);
    for (auto& t : texts(deep)) EXPECT_EQ(t.find("page tester"), std::string::npos) << t;
}
