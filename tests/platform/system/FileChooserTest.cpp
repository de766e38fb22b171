/*
 * Checks how a file choice is answered: by an answer given beforehand under a filter's name, by a
 * dialog program, or by cancelling. The helper collects the answers that reach its callback, and
 * an empty path stands for a cancelled choice. Answers arrive only when the platform steps, so
 * each test chooses first and then steps. In place of a real dialog, a small shell script records
 * its arguments and prints a prepared answer.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.hpp"
#include "platform/system/FileChooser.hpp"
#include "support/LogCapture.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;

namespace {

// The closing semicolon leaves an empty last piece, which pattern_list() has to drop.
const FileChooser::Filter XML{"XML", "*.xml;"};
const FileChooser::Filter BUNDLE{"Page bundle", "*.llb"};

// The platform is declared before the chooser that uses its scheduler, so it is built first and
// destroyed last.
struct Chooser {
    Platform platform;
    FileChooser chooser;
    std::vector<std::string> answers;

    explicit Chooser(FileChooser::Options options = {}) : chooser(platform.scheduler(), std::move(options)) {}
    Connection choose(const FileChooser::Filter& filter, const std::string& title = "Choose") {
        // The callback holds a pointer to this helper, so the helper must stay in place until the
        // answer has come or the choice is dropped.
        return chooser.choose(title, filter, [this](const std::string& path) { answers.push_back(path); });
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) platform.step();
    }
};

// A stand-in for the dialog program: it writes its arguments, one a line, to `args` and then
// prints `answer` and exits with `status`.
std::string dialog_program(const test::TempFolder& dir, const std::string& answer, int status) {
    // The answer is put between single quotes in the script, so it must not contain one itself.
    std::string path = dir.write(
        "dialog.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + (dir / "args") +
                         "\nprintf '%s\\n' '" + answer + "'\nexit " + std::to_string(status) + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

}  // namespace

TEST(FileChooser, FiltersMatchTheFileNameByTheirPatterns) {
    EXPECT_EQ(XML.pattern_list(), std::vector<std::string>{"*.xml"});
    // Spaces around a pattern are trimmed and a blank piece between semicolons is skipped, which
    // leaves two patterns from three pieces.
    EXPECT_EQ((FileChooser::Filter{"", " *.png ; ;*.jpg"}.pattern_list()),
              (std::vector<std::string>{"*.png", "*.jpg"}));
    struct Case {
        const char* path;
        bool xml;
    } cases[] = {
        {"story_1_cy.xml", true},
        {"/home/a/swf/story/story_1_cy.xml", true},
        {"story_1_cy.xml.bak", false},
        {"story_1.llb", false},
        {"STORY_1_CY.XML", false},
        {"swf/story.xml/", false},
        {"", false},
        {".xml", false},
    };
    // Only the last part of the path counts, and case matters. A path that ends in a slash has no
    // file name, and a bare .xml does not match either, as nothing stands before the dot.
    for (auto& c : cases) EXPECT_EQ(XML.matches(c.path), c.xml) << c.path;
}

TEST(FileChooser, AGivenAnswerComesOnALaterTickUnderItsFilter) {
    Chooser c;
    c.chooser.give_answer(BUNDLE.name, "/books/swf/story/story_1.llb");
    c.choose(BUNDLE);
    c.choose(XML);
    // Nothing may be answered from inside choose(), so that the caller has its Connection in hand
    // before the callback runs.
    EXPECT_TRUE(c.answers.empty());
    c.step();
    // The XML choice had no answer and no window: cancelled.
    EXPECT_EQ(c.answers, (std::vector<std::string>{"/books/swf/story/story_1.llb", ""}));
    c.choose(BUNDLE);
    c.step();
    EXPECT_EQ(c.answers.back(), "/books/swf/story/story_1.llb") << "the answer stays for later choices";
}

TEST(FileChooser, AnAnswerOutsideItsFilterIsCancelledAndLogged) {
    Chooser c;
    test::LogCapture log;
    c.chooser.give_answer(XML.name, "story_1_cy.txt");
    c.choose(XML);
    c.step();
    EXPECT_EQ(c.answers, std::vector<std::string>{""});
    EXPECT_EQ(log.count_containing({"story_1_cy.txt is not a XML file (*.xml;)", "cancelled"}), 1u);
}

TEST(FileChooser, ADroppedChoiceNeverAnswers) {
    Chooser c;
    c.chooser.give_answer(XML.name, "a.xml");
    // Disconnecting before the first step has to stop the answer although one was waiting under
    // this filter; the second step would show one that came late.
    c.choose(XML).disconnect();
    c.step(2);
    EXPECT_TRUE(c.answers.empty());
}

TEST(FileChooser, TheDialogGetsItsWordsAsArgumentsAndItsAnswerIsChecked) {
    test::TempFolder dir;
    struct Case {
        const char* what;
        std::string printed;
        int status;
        std::string answer;
    } cases[] = {
        {"chosen", "/books/swf/story/title_en.xml", 0, "/books/swf/story/title_en.xml"},
        {"cancelled by its user", "", 1, ""},
        {"a file of another kind", "/books/swf/story/notes.txt", 0, ""},
    };
    for (auto& k : cases) {
        FileChooser::Options options;
        options.dialogs = true;
        options.program = dialog_program(dir, k.printed, k.status);
        options.start_folder = dir.path();
        // Each case gets a new chooser, and the script overwrites its args file, so nothing
        // carries over from the case before.
        Chooser c(options);
        // Quotes, a semicolon and a dollar sign reach the program untouched: no shell reads them.
        c.choose(XML, "Choose the \"description\"; $HOME");
        EXPECT_TRUE(c.chooser.dialog_open()) << k.what;
        c.step();
        ASSERT_EQ(c.answers.size(), 1u) << k.what;
        // A printed path counts only if the program ended with 0 and the path fits the filter:
        // notes.txt comes with status 0 and is still turned into a cancelled choice.
        EXPECT_EQ(c.answers[0], k.answer) << k.what;
        EXPECT_FALSE(c.chooser.dialog_open());
        // The filter reaches the program as its cleaned pattern list, without the semicolon, and
        // the start folder gets a closing slash.
        EXPECT_EQ(test::read_file(dir / "args"),
                  "--file-selection\n--title=Choose the \"description\"; $HOME\n"
                  "--file-filter=XML | *.xml\n--filename=" +
                      dir.path() + "/\n")
            << k.what;
    }
}

TEST(FileChooser, WithoutItsDialogProgramTheChoiceIsCancelled) {
    FileChooser::Options options;
    options.dialogs = true;
    // With no such program to start, the choice must still be answered on the next step, so a
    // caller is not left waiting.
    options.program = "llyfr-no-such-dialog-program";
    Chooser c(options);
    test::LogCapture log;
    c.choose(BUNDLE);
    c.step();
    EXPECT_EQ(c.answers, std::vector<std::string>{""});
    EXPECT_EQ(log.count_containing({"llyfr-no-such-dialog-program could not be started", "cancelled"}), 1u);
}
