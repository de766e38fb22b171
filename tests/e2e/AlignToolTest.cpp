// bin/llyfr-align as an author runs it: a recording and a block in, word times out, the
// description rewritten in place, a report picture; and what it says about bad input.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "DescriptionEdit.hpp"
#include "Recording.hpp"
#include "StandIn.hpp"
#include "book/description/PageDescription.hpp"
#include "e2e/RunProgram.hpp"
#include "platform/render/Png.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
using namespace llyfr::align;
using llyfr::test::run_program;
namespace fs = std::filesystem;

namespace {

// Runs the built aligner as a separate process and judges it by exit code, output streams and the
// files it leaves. Recordings are synthesised on the spot from known text, so the words in the
// audio are certain. One test compares a rewritten description byte for byte, two cover refusals,
// with exit code 1 for bad input and 2 for a wrong command line, and the last takes a recording
// through the sample book's own description script.
const std::string ALIGN = std::string(LLYFR_BIN_DIR) + "/llyfr-align";

// Block 0 has words and old stamps to be replaced, block 1 holds only markup and so has no words,
// and there is no block 2. The XML comment and the layout are there to show up any rewriting
// beyond the stamps.
const std::string DESCRIPTION = R"(<?xml version="1.0" encoding="UTF-8"?>
<settings>
  <!-- read by a grown-up -->
  <texts>
    <text><![CDATA[Dyma Dorrik. Ci bach brown yw e.]]></text>
    <text><![CDATA[ <b> </b> ]]></text>
  </texts>
  <voice_overs>
    <voice_over object_path="audio/cy/page_1.wav" highlight_stamps="Dyma:1,Dorrik.:2,Ci:3,bach:4,brown:5,yw:6,e.:7,undefined:8"/>
    <voice_over object_path="audio/cy/page_2.wav"/>
  </voice_overs>
</settings>
)";

// Speaks the text with the given voice, writes it as a WAV file under the temporary folder and
// returns its path. A failure is recorded as an expectation, so the path comes back even when no
// file was written.
std::string recording(const test::TempFolder& tmp, const std::string& name, const std::string& text,
                      const char* voice, int lead = 600, int tail = 800) {
    narrate::Speaker speaker;
    narrate::Voice v;
    v.name = voice;
    v.rate = 150;
    v.pitch = 60;
    Result<StandIn> s = make_stand_in(speaker, text, v, lead, tail);
    EXPECT_TRUE(s.ok()) << s.error();
    std::string path = tmp / name;
    // The name may contain a subfolder, as in speech/story_1_en_2.wav, which has to exist before
    // the file is written.
    fs::create_directories(fs::path(path).parent_path());
    // Testing s first keeps a failed synthesis from being dereferenced.
    EXPECT_TRUE(s && write_wav(s->signal, path));
    return path;
}

}  // namespace

// Aligns the same recording twice, first with the text on the command line and then with block 0
// of the description, which holds the same sentence. The first run has no --update, so it gives a
// reference output without touching the description.
TEST(AlignTool, TheTimesGoIntoTheDescriptionAndNothingElseChanges) {
    test::TempFolder tmp;
    const std::string rec = recording(tmp, "page_1.wav", "Dyma Dorrik. Ci bach brown yw e.", "cy+m3");
    const std::string recorded = test::read_file(rec);
    const std::string desc = tmp.write("page_cy.xml", DESCRIPTION);

    auto by_text = run_program(ALIGN, {rec, "--lang", "cy", "--text", "Dyma Dorrik. Ci bach brown yw e."});
    ASSERT_EQ(by_text.exit_code, 0) << by_text.err;
    auto updated =
        run_program(ALIGN, {rec, "--lang=cy", "--block", desc + ":0", "--update", "--report", tmp / "r.png"});
    ASSERT_EQ(updated.exit_code, 0) << updated.err;
    EXPECT_EQ(updated.err, "");
    // The same words give the same times, in llyfr-narrate's form.
    EXPECT_EQ(updated.out, by_text.out);
    // The stamps are the first line of the output, without its line break.
    std::string stamps = updated.out.substr(0, updated.out.find('\n'));
    EXPECT_EQ(stamps.rfind("Dyma:", 0), 0u) << stamps;
    EXPECT_NE(stamps.find(",undefined:"), std::string::npos) << stamps;

    // The expected file is built from the original text with only block 0's stamps replaced.
    // Comparing whole files then catches a change anywhere else, including in spacing or the XML
    // comment.
    Result<std::string> expected = replace_highlight_stamps(DESCRIPTION, 0, stamps);
    ASSERT_TRUE(expected.ok());
    EXPECT_EQ(test::read_file(desc), *expected);
    EXPECT_EQ(test::read_file(rec), recorded);
    auto picture = read_png(tmp / "r.png");
    ASSERT_TRUE(picture);
    EXPECT_GE(picture->width(), 1000);
    // No temporary file may be left beside the description after the update.
    EXPECT_FALSE(std::filesystem::exists(desc + ".tmp"));
}

// Each case must exit with 1, name the culprit on the error stream, print nothing on standard
// output and leave both the report and the description unwritten.
TEST(AlignTool, BadInputIsNamedAndNothingIsWritten) {
    test::TempFolder tmp;
    const std::string good = recording(tmp, "good.wav", "Dyma Dorrik.", "cy+f2");
    const std::string silent = tmp / "silent.wav";
    // 44100 zero samples at 22050 a second make two seconds of silence, a valid WAV file with
    // nothing to align.
    ASSERT_TRUE(write_wav(Mono{std::vector<float>(44100, 0.0f), 22050}, silent));
    // Five sentences of speech, later paired with a text of two words, so that the recording runs
    // far too long for the text it is given.
    const std::string story =
        recording(tmp, "story.wav",
                  "Dyma Dorrik. Ci bach brown yw e. Mae gan Dorrik ddeg asgwrn. Mae e eisiau "
                  "eu cuddio nhw i gyd! Mae e'n cuddio'r asgwrn cyntaf yn ei gwt.",
                  "cy");
    const std::string empty = tmp.write("empty.wav", "");
    const std::string desc = tmp.write("page_cy.xml", DESCRIPTION);
    // Blocks are numbered from 0 on the command line but from 1 in the message, so :2 is reported
    // as text entry 3. When the words come from the command line, the name in the message is the
    // option --text itself.
    struct Case {
        std::vector<std::string> args;
        std::string names;  // the file the message must name
        std::string says;
    } cases[] = {
        {{tmp / "missing.wav", "--text", "Dyma Dorrik."}, tmp / "missing.wav", ""},
        {{empty, "--text", "Dyma Dorrik."}, empty, ""},
        {{silent, "--text", "Dyma Dorrik."}, silent, "no speech"},
        {{story, "--text", "Dyma Dorrik."}, story, "times what the text takes"},
        {{good, "--text", " <b> </b> "}, "--text", "no words"},
        {{good, "--block", desc + ":1"}, desc, "no words"},
        {{good, "--block", desc + ":2", "--update"}, desc, "no text entry 3"},
        {{good, "--text", "Dyma Dorrik.", "--voice", "zz-nowhere"}, good, "zz-nowhere"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // Every case asks for a report, so its absence below shows that the run stopped before
        // writing one.
        args.insert(args.end(), {"--lang", "cy", "--report", tmp / "r.png"});
        auto r = run_program(ALIGN, args);
        EXPECT_EQ(r.exit_code, 1) << c.names << ": " << r.err;
        EXPECT_NE(r.err.find("llyfr-align: " + c.names + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(std::filesystem::exists(tmp / "r.png")) << c.names;
        EXPECT_EQ(test::read_file(desc), DESCRIPTION) << c.names;
    }
}

// In turn: --update without a block to update, a language that is not accepted, neither text nor
// block, and a block without its number. No r.wav is created, so exit code 2 rather than 1 shows
// that the command line is judged before the recording is opened.
TEST(AlignTool, WrongCommandLinesShowTheUsage) {
    test::TempFolder tmp;
    for (std::vector<std::string> args : {
             std::vector<std::string>{"r.wav", "--lang", "cy", "--text", "a", "--update"},
             std::vector<std::string>{"r.wav", "--lang", "fr", "--text", "a"},
             std::vector<std::string>{"r.wav", "--lang", "cy"},
             std::vector<std::string>{"r.wav", "--lang", "cy", "--block", "page.xml"},
         }) {
        auto r = run_program(ALIGN, args);
        EXPECT_EQ(r.exit_code, 2) << r.err;
        EXPECT_NE(r.err.find("usage: llyfr-align"), std::string::npos) << r.err;
    }
    EXPECT_EQ(run_program(ALIGN, {"--help"}).exit_code, 0);
}

// Builds one page's description with a recording supplied for its second block only, then checks
// that this block uses the recording while its neighbours keep synthesised speech.
TEST(AlignTool, TheSampleBookTakesARecordedBlockInPlaceOfTheVoice) {
    test::TempFolder tmp;
    const std::string page = std::string(LLYFR_SOURCE_DIR) + "/books/sample/pages/story/story_1.xml";
    const std::string second = "Dorrik has ten bones. He wants to hide them all!";
    // The file name carries page, language and block number, counted from 1, so this is the block
    // found at index 1 below. The spoken words are also passed to the aligner later, to work out
    // the expected stamps.
    const std::string rec = recording(tmp, "speech/story_1_en_2.wav", second, "en-us+f2");
    fs::create_directories(tmp / "book");
    auto built = run_program("/usr/bin/env",
                             {"python3", std::string(LLYFR_SOURCE_DIR) + "/books/sample/tools/describe.py",
                              "--src", page, "--page", "swf/story/story_1", "--lang", "en", "--narrate",
                              std::string(LLYFR_BIN_DIR) + "/llyfr-narrate", "--align", ALIGN, "--speech",
                              tmp / "speech", "--book", tmp / "book"},
                             {}, std::chrono::seconds(120));
    // Everything below reads files the script writes, so a failed build ends the test here with
    // the script's own error text.
    ASSERT_EQ(built.exit_code, 0) << built.err;

    const std::string desc = tmp / "book/swf/story/story_1_en.xml";
    book::PageDescription d = book::PageDescription::parse(test::read_file(desc), desc, false);
    ASSERT_EQ(d.voice_overs().size(), 3u);
    // The recording is the second block's narration, as it was, with its aligned times.
    EXPECT_EQ(d.voice_overs()[1].object_path, "audio/en/story_1_2.wav");
    // The audio is compared byte for byte: the recording must be copied, not encoded again.
    EXPECT_EQ(test::read_file(tmp / "book/audio/en/story_1_2.wav"), test::read_file(rec));
    auto aligned = run_program(ALIGN, {rec, "--lang", "en", "--text", second});
    ASSERT_EQ(aligned.exit_code, 0) << aligned.err;
    // The tool ends its line with a line break that the attribute does not hold, so one is added
    // before comparing.
    EXPECT_EQ(d.voice_overs()[1].highlight_stamps + "\n", aligned.out);
    // The other blocks are still spoken by the synthesiser.
    EXPECT_EQ(d.voice_overs()[0].object_path, "audio/en/story_1_1.mp3");
    // The file extension tells the two sources apart: synthesised blocks are MP3, the recorded one
    // stays WAV.
    EXPECT_EQ(d.voice_overs()[2].object_path, "audio/en/story_1_3.mp3");
    EXPECT_TRUE(fs::exists(tmp / "book/audio/en/story_1_1.mp3"));
}
