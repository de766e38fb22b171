/*
 * Checks how VoiceOverControl plays a block's narration while marking its words in time, and how
 * it plays a single word out of a recording. Fixture writes silent recordings into a temporary
 * book, puts a text field and a layer for the marks on the stage, and hands both to the control
 * with the time stamps. Tests then move the platform's clock on and compare the trace's sound_play
 * and word_mark events, the marks drawn on the layer and the control's own state. The lengths of
 * the recordings are known, so the expected timing follows from the constants below.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "book/sound/VoiceOverControl.hpp"
#include "book/text/HighlightStamps.hpp"
#include "book/text/SimpleHighlightStyle.hpp"
#include "book/text/WordHighlightStyle.hpp"
#include "platform/Platform.hpp"
#include "platform/display/Container.hpp"
#include "platform/display/Shape.hpp"
#include "platform/text/TextField.hpp"
#include "support/LogCapture.hpp"
#include "support/SilentWav.hpp"
#include "support/TempFolder.hpp"
#include "support/Traced.hpp"

using namespace llyfr;
using namespace llyfr::book;
using json = nlohmann::json;

namespace {

// Twelve words, one of them twice; the full stop is the text's last character.
const char* TEXT = "Un dau tri dau pump chwech saith wyth naw deg un-ar-ddeg deuddeg.";
// Milliseconds from the start of the sound, one for each word of TEXT. They must rise, or
// play_word refuses the list.
const int TIMES[12] = {180, 530, 901, 1234, 1610, 1999, 2333, 2700, 3050, 3417, 3801, 4166};
// Lies after the last word's 4166 and 400 ms before the end of block_1.wav, so that the marks can
// be seen to go while the sound still plays.
const int END_MS = 4600;

// Writes each word with its time, then the end time under the word "undefined". "Un dau tri" with
// the times 100 and 200 and the end 2500 gives "Un:100,dau:200,undefined:2500,".
std::string stamps_for(const char* text, const int* times, int n, int end) {
    auto chars = split_characters(text);
    auto b = word_boundaries(chars);
    std::string out;
    for (int k = 0; k < n; ++k) {
        // Dereferenced without a check, so n must not exceed the number of words in text. The span
        // includes both its ends, hence the <= below.
        auto span = *word_span(b, k);
        std::string word;
        for (size_t i = span.first; i <= span.second; ++i) word += chars[i];
        out += word + ":" + std::to_string(times[k]) + ",";
    }
    return out + "undefined:" + std::to_string(end) + ",";
}

struct Fixture {
    test::TempFolder book;
    Platform platform;
    std::shared_ptr<Container> block = std::make_shared<Container>();
    std::shared_ptr<Container> layer = std::make_shared<Container>();
    std::shared_ptr<TextField> field = std::make_shared<TextField>();
    VoiceOverControl voice;

    static PlatformConfig config(const test::TempFolder& book, double fps) {
        PlatformConfig c;
        c.ticks_per_second = fps;
        c.book_dir = book.path();
        return c;
    }
    // The comma expression writes the recordings before the platform is built on their folder.
    // This relies on book being declared before platform. voice is declared last so that it is
    // destroyed first, while the platform still exists.
    explicit Fixture(double fps = 30) : platform((write_book(), config(book, fps))), voice(platform) {
        platform.trace().set_capture(true);
        // The trace names a field by its parent and itself, "swipe_1.bubble_txt", and the tests
        // compare with exactly that.
        block->set_name("swipe_1");
        field->set_name("bubble_txt");
        field->set_size(600, 200);
        field->set_word_wrap(true);
        field->set_text(TEXT);
        block->add_child(layer);
        block->add_child(field);
        platform.stage().add_child(block);
    }
    int write_book() {
        book.write("audio/cy/block_1.wav", test::silent_wav(END_MS + 400));
        book.write("audio/cy/block_2.wav", test::silent_wav(3000));
        return 0;
    }
    // Unless the file was preloaded, the sound starts only once a tick has let the load land, so
    // tests move time on before they look for it.
    void start(const std::string& stamps, double volume = 1, bool shown = true,
               const std::string& file = "audio/cy/block_1.wav") {
        voice.setup_voice_over(file, layer, field, stamp_array(stamps), volume, shown);
    }
    std::vector<json> events(const std::string& kind) { return test::traced(platform.trace(), kind); }
    size_t marks() const {
        // Plain marks have one item for each character, so the count tells which word is marked: 2
        // for "Un", 3 for "dau". A layer without them gives 0, and so does one marked in another
        // style, which uses a different child name.
        auto* s = dynamic_cast<const Shape*>(layer->child_by_name(SimpleHighlightStyle::MARKS_NAME));
        return s ? s->items().size() : 0;
    }
};

}  // namespace

// Each word is marked on the first tick whose playback position has passed its time: never
// (times in the trace are rounded to the millisecond)
// before it, never more than one tick after it, in order, each word once.
TEST(VoiceOverControl, MarksEachWordWithinATickOfItsTime) {
    // Two rates, so that the limit of one tick is tried as about 33 ms and as about 17 ms.
    for (double fps : {30.0, 60.0}) {
        Fixture f(fps);
        f.start(stamps_for(TEXT, TIMES, 12, END_MS));
        f.platform.run_for(7);

        auto plays = f.events("sound_play");
        ASSERT_EQ(plays.size(), 1u) << fps;
        EXPECT_EQ(plays[0]["file"], "audio/cy/block_1.wav");
        double t0 = plays[0]["t"];

        auto marks = f.events("word_mark");
        ASSERT_EQ(marks.size(), 12u) << fps;
        for (int k = 0; k < 12; ++k) {
            EXPECT_EQ(marks[k]["index"], k) << fps;
            EXPECT_EQ(marks[k]["field"], "swipe_1.bubble_txt");
            // Counted from the traced start of the sound, not from the call to start(), because
            // loading comes between the two.
            double due = t0 + TIMES[k] / 1000.0;
            double t = marks[k]["t"];
            // t and t0 are each rounded by up to 0.5 ms, so their difference can be 1 ms off;
            // 0.0011 s covers that and a little floating-point error. At 30 ticks a second word 0
            // is due at t0 + 0.180 and may be marked until about t0 + 0.2144.
            EXPECT_GT(t, due - 0.0011) << "word " << k << " at " << fps;
            EXPECT_LE(t, due + 1 / fps + 0.0011) << "word " << k << " at " << fps;
        }
    }
}

TEST(VoiceOverControl, MarksTheWordThenClearsAtTheEnd) {
    Fixture f;
    f.start(stamps_for(TEXT, TIMES, 12, END_MS));
    f.platform.run_for(0.4);
    // Word 0, "Un": two characters.
    EXPECT_EQ(f.marks(), 2u);
    // Reaches 4.2 s, just after the last word's 4166 ms, when the clearing at 4600 is already
    // scheduled.
    f.platform.run_for(4.2 - 0.4);
    // The last word, "deuddeg" without the text's final full stop.
    EXPECT_EQ(f.marks(), 7u);
    EXPECT_TRUE(f.voice.end_scheduled());
    f.platform.run_for(0.5);  // past the end time: the marks go
    EXPECT_EQ(f.marks(), 0u);
    // At 4.7 s the marks are gone but the sound runs on to 5 s, and the control keeps checking
    // until then.
    EXPECT_TRUE(f.voice.checking());
    f.platform.run_for(2);
    EXPECT_FALSE(f.voice.checking());
    EXPECT_EQ(f.events("word_mark").size(), 12u);
}

TEST(VoiceOverControl, HiddenMarksAndSilentNarrationKeepTheirTiming) {
    Fixture f;
    f.start(stamps_for(TEXT, TIMES, 12, END_MS), 0, false);
    f.platform.run_for(0.6);
    EXPECT_FALSE(f.layer->visible());
    EXPECT_EQ(f.marks(), 3u);  // "dau", drawn on the hidden layer
    auto marks = f.events("word_mark");
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[1]["shown"], false);
    EXPECT_EQ(f.events("sound_play")[0]["volume"], 0.0);

    // Shows what is already drawn on the layer, so "dau" appears without waiting for the next
    // word.
    f.voice.highlights_visible(true);
    EXPECT_TRUE(f.layer->visible());
    EXPECT_EQ(f.marks(), 3u);
    f.voice.voiceover_volume(1);
    EXPECT_DOUBLE_EQ(f.voice.state().voice_channel.volume(), 1.0);
    // Reaches 1.0 s, past "tri" at 901 ms, which is the first word marked since the layer was
    // shown.
    f.platform.run_for(0.4);
    EXPECT_EQ(f.events("word_mark").back()["shown"], true);
}

TEST(VoiceOverControl, FewerThanTwoTimesPlayWithoutMarks) {
    // One time, then none. Both fall short of the two that marking needs, but the sound must be
    // heard all the same.
    for (const char* stamps : {"undefined:900", ""}) {
        Fixture f;
        test::LogCapture log;
        f.start(stamps);
        f.platform.run_for(3);
        EXPECT_EQ(f.events("sound_play").size(), 1u) << stamps;
        EXPECT_TRUE(f.events("word_mark").empty()) << stamps;
        EXPECT_FALSE(f.voice.checking());
        EXPECT_EQ(log.count_containing({"VoiceOverControl", "block_1.wav", "without word marks"}), 1u)
            << stamps;
    }
}

// The end of one narration's marking never touches the narration that followed it.
TEST(VoiceOverControl, ScheduledEndGoesWithItsNarration) {
    // The last word comes at 200 ms and the end only at 2500, so the clearing stays pending long
    // enough for another narration to begin.
    const int short_times[2] = {100, 200};
    const char* two = "Un dau tri";
    Fixture f;
    f.field->set_text(two);
    f.start(stamps_for(two, short_times, 2, 2500));
    f.platform.run_for(0.4);
    ASSERT_TRUE(f.voice.end_scheduled());

    // Replaced 0.5 s later by a narration whose words come within the first one's 2 s.
    f.platform.run_for(0.5);
    const int later[2] = {300, 2800};
    // Begins at about 0.9 s, so the first narration's end would fall about 1.6 s into this one.
    // "Un" is marked at 300 ms and "dau" not until 2800: a leftover clearing would wipe "Un", and
    // nothing would draw it again before the check at 2.0 s.
    f.start(stamps_for(two, later, 2, 2900), 1, true, "audio/cy/block_2.wav");
    f.platform.run_for(2.0);
    EXPECT_EQ(f.marks(), 2u);  // "Un" of the second narration, still shown
    EXPECT_TRUE(f.voice.checking());

    f.platform.run_for(1.0);  // its next word, "dau", was marked
    EXPECT_TRUE(f.voice.end_scheduled());
    f.voice.stop_voiceover();
    EXPECT_FALSE(f.voice.end_scheduled());
    EXPECT_FALSE(f.voice.checking());
    EXPECT_EQ(f.marks(), 0u);
}

TEST(VoiceOverControl, ANewNarrationAbandonsTheLoadBeforeIt) {
    Fixture f;
    f.start(stamps_for(TEXT, TIMES, 12, END_MS));
    // No tick passes between the calls, so the first file is still loading when it is replaced,
    // and block_1.wav must not appear in the trace at all.
    f.start(stamps_for(TEXT, TIMES, 2, 3000), 1, true, "audio/cy/block_2.wav");
    f.platform.run_for(1);
    auto plays = f.events("sound_play");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0]["file"], "audio/cy/block_2.wav");
}

TEST(VoiceOverControl, AMissingFileIsLoggedAndMarksNothing) {
    Fixture f;
    test::LogCapture log;
    f.start(stamps_for(TEXT, TIMES, 12, END_MS), 1, true, "audio/cy/nowhere.mp3");
    f.platform.run_for(2);
    EXPECT_EQ(log.count_containing({"The following error occured: ", "nowhere.mp3"}), 1u);
    EXPECT_TRUE(f.events("sound_play").empty());
    EXPECT_TRUE(f.events("word_mark").empty());
}

TEST(VoiceOverControl, CleanupLeavesNothingRegistered) {
    Fixture f;
    // Taken before the first narration, so that whatever the platform registers for itself is not
    // counted against the control.
    const size_t ticks = f.platform.scheduler().tick_listener_count();
    const size_t calls = f.platform.scheduler().pending_call_count();
    f.start(stamps_for(TEXT, TIMES, 12, END_MS));
    // Between the last word at 4166 ms and the end at 4600, when the sound, the checking, the
    // marks and the scheduled end all exist at once.
    f.platform.run_for(4.3);
    ASSERT_TRUE(f.voice.end_scheduled());
    f.voice.cleanup();
    EXPECT_EQ(f.platform.scheduler().tick_listener_count(), ticks);
    EXPECT_EQ(f.platform.scheduler().pending_call_count(), calls);
    EXPECT_EQ(f.marks(), 0u);
    EXPECT_EQ(f.voice.state()._highlight_sprite, nullptr);
    EXPECT_EQ(f.platform.audio().playing_count(), 0u);

    // Cleaned up while the narration still loads: the load is dropped too.
    f.start(stamps_for(TEXT, TIMES, 12, END_MS));
    // The extra call is the load. The same file was played before, but after cleanup() it has to
    // be loaded again.
    EXPECT_EQ(f.platform.scheduler().pending_call_count(), calls + 1);
    f.voice.cleanup();
    EXPECT_EQ(f.platform.scheduler().pending_call_count(), calls);
    f.platform.run_for(1);
    EXPECT_EQ(f.platform.audio().playing_count(), 0u);

    // And a word waiting for its preloaded sound.
    f.voice.play_word("audio/cy/block_2.wav", f.layer, f.field, {200, 500, 900, 2500}, 1, true);
    EXPECT_EQ(f.platform.scheduler().pending_call_count(), calls + 1);
    f.voice.cleanup();
    EXPECT_EQ(f.platform.scheduler().pending_call_count(), calls);
    f.platform.run_for(1);
    EXPECT_EQ(f.platform.audio().playing_count(), 0u);
}

// [SECTION] single words

TEST(VoiceOverControl, AWordPlaysItsPartOfTheNarrationMarkedWhileItPlays) {
    const auto stamps = stamp_array(stamps_for(TEXT, TIMES, 12, END_MS));
    // A word plays from 30 ms before its own time up to the next time in the list: word 5 from
    // 1999 - 30 = 1969 to 2333. The last word takes the end time as its next one, and without an
    // end time it runs on to the sound's end at 5000.
    struct Case {
        const char* what;
        int k;
        double start, end;  // milliseconds; end 0: the sound's end (not traced)
        // When empty, the full list in stamps is used: twelve word times and the end time.
        std::vector<long long> times = {};
    } cases[] = {
        {"the first word", 0, 150, 530},
        {"a middle word", 5, 1969, 2333},
        {"the last word ends at the end time", 11, 4136, END_MS},
        {"without an end time, the last word plays to the sound's end", 11, 4136, 0,
         std::vector<long long>(stamps.begin(), stamps.end() - 1)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.voice.preload("audio/cy/block_1.wav");
        // One tick lets the preload land. play_word can then start the sound within the call, so
        // the trace is read without a further step.
        f.platform.step();
        ASSERT_TRUE(f.voice.loaded("audio/cy/block_1.wav"));
        ASSERT_TRUE(f.voice.play_word("audio/cy/block_1.wav", f.layer, f.field,
                                      c.times.empty() ? stamps : c.times, c.k, true));
        auto plays = f.events("sound_play");
        ASSERT_EQ(plays.size(), 1u) << "at once, from the preloaded sound";
        EXPECT_EQ(plays[0]["channel"], "word");
        EXPECT_EQ(plays[0]["volume"], 1.0);
        EXPECT_DOUBLE_EQ(plays[0]["start"].get<double>(), c.start);
        if (c.end > 0)
            EXPECT_DOUBLE_EQ(plays[0]["end"].get<double>(), c.end);
        else
            EXPECT_FALSE(plays[0].contains("end"));
        auto marks = f.events("word_mark");
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_EQ(marks[0]["index"], c.k);
        EXPECT_GT(f.marks(), 0u);
        // The length of the part played, 530 - 150 = 380 ms for the first word. The marks are
        // looked at 50 ms before its end and 50 ms after it, which leaves more than one tick of 33
        // ms on either side.
        const double length = (c.end > 0 ? c.end : END_MS + 400) - c.start;
        f.platform.run_for(length / 1000 - 0.05);
        EXPECT_GT(f.marks(), 0u) << "marked while it plays";
        f.platform.run_for(0.1);
        EXPECT_EQ(f.marks(), 0u) << "cleared at its end";
        EXPECT_FALSE(f.voice.word_channel().playing());
    }
}

TEST(VoiceOverControl, AWordStopsTheNarrationWaitsForItsSoundAndNeverCountsAsItsEnd) {
    Fixture f;
    int ended = 0;
    // Must stay at 0 both for the narration that the word cuts off and for the word itself.
    auto c = f.voice.add_event_listener(VoiceOverControl::NARRATION_COMPLETE, [&](Event&) { ++ended; });
    const auto stamps = stamp_array(stamps_for(TEXT, TIMES, 12, END_MS));
    f.start(stamps_for(TEXT, TIMES, 12, END_MS), 0);  // narration switched off
    f.platform.run_for(1);
    ASSERT_TRUE(f.voice.state().voice_channel.playing());
    // Not loaded yet: the word waits for its sound, then plays, at volume 1 all the same.
    ASSERT_TRUE(f.voice.play_word("audio/cy/block_2.wav", f.layer, f.field, {200, 500, 900, 2500}, 1, true));
    EXPECT_FALSE(f.voice.state().voice_channel.playing()) << "the narration stops first";
    EXPECT_FALSE(f.voice.word_channel().playing());
    f.platform.step();
    ASSERT_TRUE(f.voice.word_channel().playing());
    EXPECT_EQ(f.events("sound_play").back()["volume"], 1.0);
    // Word 1 of that list covers 470 to 900 ms, so one second is enough for it to finish.
    f.platform.run_for(1);
    EXPECT_EQ(ended, 0) << "a word is never the block's narration";

    // The narration played whole is.
    f.start(stamps_for(TEXT, TIMES, 12, END_MS));
    f.platform.run_for((END_MS + 400) / 1000.0 + 0.1);
    EXPECT_EQ(ended, 1);
    // A word with no time of its own is not played.
    EXPECT_FALSE(f.voice.play_word("audio/cy/block_1.wav", f.layer, f.field, {}, 0, true));
}

TEST(VoiceOverControl, WordTimesThatDoNotRiseOrPassTheSoundPlayNothingLoggedOncePerBlock) {
    // The first list falls from 500 to 400; the second holds 9000, beyond the 3000 ms of
    // block_2.wav. Word 0 runs from 200 to 500 in both and is refused all the same, since one bad
    // time rules out the whole list.
    for (auto times : {std::vector<long long>{200, 500, 400, 1000}, std::vector<long long>{200, 500, 9000}}) {
        Fixture f;
        test::LogCapture log;
        f.voice.preload("audio/cy/block_2.wav");
        f.platform.step();
        for (int k = 0; k < 2; ++k)
            f.voice.play_word("audio/cy/block_2.wav", f.layer, f.field, times, k, true);
        f.platform.step();
        EXPECT_TRUE(f.events("sound_play").empty());
        EXPECT_EQ(log.count_containing(
                      {"VoiceOverControl: [play_word]", "audio/cy/block_2.wav (swipe_1.bubble_txt)"}),
                  1u);
    }
}

TEST(VoiceOverControl, APreloadedNarrationStartsWithoutLoadingAgainAndFailuresAreTold) {
    Fixture f;
    f.voice.preload("audio/cy/block_1.wav");
    f.platform.step();
    f.start(stamps_for(TEXT, TIMES, 12, END_MS));
    EXPECT_TRUE(f.voice.state().voice_channel.playing()) << "at once";

    int failed = 0;
    auto c = f.voice.add_event_listener(VoiceOverControl::NARRATION_FAILED, [&](Event&) { ++failed; });
    test::LogCapture log;
    // This file was not preloaded, so its failure is known only when the load is tried, and the
    // event needs the ticks that follow.
    f.start(stamps_for(TEXT, TIMES, 12, END_MS), 1, true, "audio/cy/missing.wav");
    f.platform.run_for(0.1);
    EXPECT_EQ(failed, 1);
}

TEST(VoiceOverControl, MarksTakeTheBooksLookOrThePlainOneWithout) {
    Fixture f;
    f.start(stamps_for(TEXT, TIMES, 12, END_MS));
    // start() has already set the style, so it can be read before a tick has loaded the sound.
    auto* plain = dynamic_cast<const SimpleHighlightStyle*>(f.voice.state().highlight_style.get());
    ASSERT_TRUE(plain) << "a book that says nothing keeps the plain marks";
    EXPECT_EQ(plain->_color, 0xFFFF00u);
    EXPECT_DOUBLE_EQ(plain->_alpha, 0.3);

    f.voice.set_highlight_look(HighlightLook{0xFFC107, 0.75, HighlightLook::Style::Box, 6});
    f.start(stamps_for(TEXT, TIMES, 12, END_MS));
    f.platform.run_for(0.6);
    // Looked up under the other style's name, because f.marks() counts plain marks only. At 0.6 s
    // the marked word is "dau", which would have three plain items but has a single box here.
    auto* marks = dynamic_cast<const Shape*>(f.layer->child_by_name(WordHighlightStyle::MARKS_NAME));
    ASSERT_TRUE(marks);
    EXPECT_DOUBLE_EQ(marks->alpha(), 0.75);
    ASSERT_EQ(marks->items().size(), 1u) << "one box for the word";
}
