#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "book/check/BookCheck.hpp"
#include "book/shell/BookPageTypes.hpp"
#include "platform/files/BookFiles.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
using namespace llyfr::book;
namespace fs = std::filesystem;

namespace {

const std::string PLANTED = std::string(LLYFR_TEST_DATA) + "/books/check";

std::vector<std::string> texts(const BookCheck& c) {
    std::vector<std::string> out;
    for (auto& m : c.messages()) out.push_back(m.text());
    return out;
}

// The runtime's own page types.
const PageTypeRegistry& page_types() {
    static const PageTypeRegistry types = [] {
        PageTypeRegistry r;
        add_book_page_types(r);
        return r;
    }();
    return types;
}

// A copy of the planted book in which story_1's Welsh description is replaced.
struct BookCopy {
    test::TempFolder tmp;
    BookCopy() { fs::copy(PLANTED, tmp.path(), fs::copy_options::recursive); }
    void write(const std::string& rel, const std::string& text) {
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
    std::vector<std::string> check() {
        BookFiles book(tmp.path());
        BookCheck c(book, page_types());
        c.run();
        return texts(c);
    }
};

struct ToolRun {
    int status = -1;
    std::string out;
};
ToolRun run_tool(const std::string& dir) {
    ToolRun r;
    // Built by appending: GCC 12 warns falsely (-Wrestrict) about some chains of operator+.
    std::string cmd = "'";
    cmd.append(LLYFR_BIN_DIR).append("/llyfr-check' '").append(dir).append("' 2>/dev/null");
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) r.out += buf;
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace

TEST(BookCheck, FindsThePlantedFaultsWithTheirLines) {
    BookFiles book(PLANTED);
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
    BookCopy book;
    for (auto& c : cases) {
        SCOPED_TRACE(c.body);
        book.story_1(c.body);
        EXPECT_EQ(book.check(), std::vector<std::string>{"swf/story/story_1_cy.xml" + c.expect});
    }
}

// A type the runtime does not have still shows a page, the basic one: a warning.
TEST(BookCheck, PageTypesTheRuntimeDoesNotHaveAreWarnedOf) {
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
    EXPECT_EQ(no_description[0].rfind("xml/settings.xml:10: page \"swf/story/story_1\": its description "
                                      "swf/story/story_1_en.xml cannot be read",
                                      0),
              0u)
        << no_description[0];

    book.remove("swf/story/story_1.llb");
    book.story_1("");
    EXPECT_EQ(
        book.check(),
        (std::vector<std::string>{
            "swf/story/title_cy.xml:5: button action change_page: there is no page \"swf/story/story_1\"",
            "swf/story/title_en.xml:5: button action change_page: there is no page \"swf/story/story_1\"",
            "xml/settings.xml:10: page \"swf/story/story_1\": its bundle swf/story/story_1.llb is missing"}));

    book.write("xml/settings.xml", "<settings>\n<pages_pages/>\n</settings>\n");
    EXPECT_EQ(book.check(), std::vector<std::string>{"xml/settings.xml:1: no start_page path"});
}

TEST(BookCheck, TheToolPrintsFindingsAndFailsOnlyOnErrors) {
    ToolRun planted = run_tool(PLANTED);
    EXPECT_EQ(planted.status, 1);
    EXPECT_NE(
        planted.out.find("swf/story/story_1_en.xml:5: anim stop: \"scene\" has no frame label \"finish\"\n"),
        std::string::npos)
        << planted.out;

    BookCopy clean;
    clean.story_1("<anims>\n<anim object_path=\"scene\" auto_play=\"false\"/>\n</anims>\n");
    ToolRun warned = run_tool(clean.tmp.path());
    EXPECT_EQ(warned.status, 0);
    EXPECT_NE(warned.out.find(": warning: "), std::string::npos);

    EXPECT_EQ(run_tool(clean.tmp / "nothing_here").status, 2);
}

TEST(BookCheck, TheSampleBookPasses) {
    std::string sample = std::string(LLYFR_BUILD_DIR) + "/books/sample";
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
    std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto cut = [&](const std::string& what, const std::string& with) {
        auto at = json.find(what);
        ASSERT_NE(at, std::string::npos) << what;
        std::string out;
        out.reserve(json.size() + with.size());
        out.append(json, 0, at).append(with).append(json, at + what.size());
        json.swap(out);
    };
    cut("\"TurnPageBtn\",\n  \"DorrikBoneSticker\"", "\"TurnPageBtn\"");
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

    book.remove("library.llb");
    EXPECT_EQ(book.check(), std::vector<std::string>{
                                "library.llb: the artwork library: its bundle library.llb is missing"});
}
