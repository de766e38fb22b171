// llyfr-check on the built sample book: clean as built, and each planted fault is reported.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "support/TempFolder.hpp"

namespace fs = std::filesystem;

namespace {

// Runs the llyfr-check program on the built sample book and on damaged copies of it, then reads
// its exit status and its report. Each test has a temporary folder of its own. check() runs the
// tool through the shell with both output streams sent to a file there, and problems() cuts that
// text into the lines the tests search. Faults are planted in a recursive copy, so the built book
// stays as it was for the tests that read it in place.
const std::string BOOK = std::string(LLYFR_BUILD_DIR) + "/books/sample";

// The stream is a temporary, closed at the end of the statement, so a check started straight
// afterwards reads the whole text. A file already there is replaced.
void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

struct Check {
    // No real exit code is negative, so -1 marks a run that did not exit normally.
    int status = -1;
    std::string out;
};

// Single quotes let the paths hold spaces, though not a single quote. The report goes beside the
// book's copy, not into it, so it is no part of what is checked.
Check check(const llyfr::test::TempFolder& tmp, const std::string& book) {
    std::string out = tmp / "check.txt";
    std::string cmd = std::string("'") + LLYFR_BIN_DIR + "/llyfr-check' '" + book + "' > '" + out + "' 2>&1";
    int rc = std::system(cmd.c_str());
    // std::system gives a wait status, not an exit code: on Linux an exit with 1 comes back as
    // 256.
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, llyfr::test::read_file(out)};
}

// The lines of a report, without its closing count.
std::vector<std::string> problems(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream s(out);
    // rfind from position 0 can match only at the start, so only lines beginning with the tool's
    // name are dropped, not those that mention it later.
    for (std::string l; std::getline(s, l);)
        if (!l.empty() && l.rfind("llyfr-check:", 0) != 0) lines.push_back(l);
    return lines;
}

}  // namespace

TEST(BookCheck, TheBuiltBookIsClean) {
    llyfr::test::TempFolder tmp;
    Check c = check(tmp, BOOK);
    EXPECT_EQ(c.status, 0) << c.out;
    EXPECT_EQ(c.out, "") << "the built book checks silently";
}

TEST(BookCheck, PlantedFaultsAreEachReported) {
    llyfr::test::TempFolder tmp;
    std::string copy = tmp / "book";
    fs::copy(BOOK, copy, fs::copy_options::recursive);

    // A narration file gone.
    fs::remove(copy + "/audio/cy/story_2_1.mp3");
    // An object the bundle does not have.
    std::string story_3 = copy + "/swf/story/story_3_en.xml";
    std::string text = llyfr::test::read_file(story_3);
    // Without the name in the file the replacement would change nothing, and the missing report
    // would look like the tool's failure.
    ASSERT_NE(text.find("\"scene.frog\""), std::string::npos);
    write(story_3, std::regex_replace(text, std::regex("\"scene\\.frog\""), "\"scene.frogg\""));
    // Word times that go back: the second word before the first.
    std::string story_5 = copy + "/swf/story/story_5_cy.xml";
    text = llyfr::test::read_file(story_5);
    std::smatch m;
    // Groups 1 and 3 are the words, 2 and 4 their times: "Un:100,dau:400," becomes
    // "Un:400,dau:100,".
    std::regex first_two("highlight_stamps=\"([^:]*):(\\d+),([^:]*):(\\d+),");
    ASSERT_TRUE(std::regex_search(text, m, first_two));
    std::string swapped =
        "highlight_stamps=\"" + m[1].str() + ":" + m[4].str() + "," + m[3].str() + ":" + m[2].str() + ",";
    // The swapped text is built beforehand because m points into text, which replace changes.
    write(story_5, text.replace(size_t(m.position(0)), size_t(m.length(0)), swapped));

    Check c = check(tmp, copy);
    EXPECT_NE(c.status, 0);
    // The file and the piece must stand on one line, so the right fault reported against another
    // file does not count.
    auto reported = [&](const std::string& file, const std::string& piece) {
        for (const std::string& line : problems(c.out))
            if (line.find(file) != std::string::npos && line.find(piece) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(reported("story_2_cy.xml", "story_2_1.mp3")) << c.out;
    EXPECT_TRUE(reported("story_3_en.xml", "scene.frogg")) << c.out;
    EXPECT_TRUE(reported("story_5_cy.xml", "highlight_stamps")) << c.out;
}

TEST(BookCheck, TheSettingsScreensFaultsAreEachReported) {
    llyfr::test::TempFolder tmp;
    std::string copy = tmp / "book";
    fs::copy(BOOK, copy, fs::copy_options::recursive);
    // The library as the folder it was drawn into, with its parts broken.
    fs::remove(copy + "/library.llb");
    // The packed library has to be removed first, since a folder cannot be copied onto a file. As
    // a folder, its bundle.json can be edited as text.
    fs::copy(std::string(LLYFR_BUILD_DIR) + "/sample-book/bundles/library.llb", copy + "/library.llb",
             fs::copy_options::recursive);
    std::string manifest = copy + "/library.llb/bundle.json";
    std::string text = llyfr::test::read_file(manifest);
    // Each round replaces the first match left, so two rounds change the first two places. A piece
    // that is not found fails the test.
    auto plant = [&](const std::string& what, const std::string& with, int times = 1) {
        for (int i = 0; i < times; ++i) {
            auto at = text.find(what);
            ASSERT_NE(at, std::string::npos) << what;
            text.replace(at, what.size(), with);
        }
    };
    plant("\"name\": \"btn_txt_right\"", "\"name\": \"label\"", 2);  // the language switch's
    // Only the first input field is changed; the report expected below names it as the gate's
    // answer field.
    plant("\"input\": true", "\"input\": false");
    plant("\"name\": \"accept_btn\"", "\"name\": \"accept\"");
    write(manifest, text);
    std::string cy = copy + "/xml/language_cy.xml";
    write(cy, std::regex_replace(llyfr::test::read_file(cy), std::regex("<gate_msg>[^<]*</gate_msg>"), ""));
    std::string en = copy + "/xml/language_en.xml";
    // The file keeps its own about_title, so the one added before the closing tag is the second.
    text = std::regex_replace(llyfr::test::read_file(en), std::regex("</language>"),
                              "<about_title>Again</about_title>\n</language>");
    write(en, std::regex_replace(text, std::regex("Support: see"), "Support: <span>see</span>"));

    Check c = check(tmp, copy);
    EXPECT_NE(c.status, 0);
    // Stricter than the search in the test above: the line must begin with the given place. An
    // empty piece matches every line, leaving the start alone to decide.
    auto reported = [&](const std::string& start, const std::string& piece) {
        for (const std::string& line : problems(c.out))
            if (line.rfind(start, 0) == 0 && line.find(piece) != std::string::npos) return true;
        return false;
    };
    const std::string lib = "library.llb/bundle.json: ";
    EXPECT_TRUE(reported(lib + "\"AboutScreen\" has no \"language_btn.btn_txt_right\"", "")) << c.out;
    EXPECT_TRUE(reported(lib + "\"AboutScreen.settings_gate.gate_window.gate_answer\" must be an input field",
                         "the settings screen stays locked"))
        << c.out;
    EXPECT_TRUE(reported(lib + "\"AboutScreen\" has no \"settings_gate.gate_window.accept_btn\"",
                         "the settings screen stays locked"))
        << c.out;
    EXPECT_TRUE(
        reported("xml/language_cy.xml:2: warning: the settings screen's key \"gate_msg\" is missing", ""))
        << c.out;
    EXPECT_TRUE(reported("xml/language_en.xml:", "warning: the key \"about_title\" is given twice")) << c.out;
    EXPECT_TRUE(reported("xml/language_en.xml:", "warning: support_txt: the HTML cannot be read whole"))
        << c.out;
    // An exact count also catches follow-on reports. The two renamed labels together give one
    // line.
    EXPECT_EQ(problems(c.out).size(), 6u) << c.out;
}
