/*
 * Checks how SoundControl plays music, effects and talking clips on their separate channels and
 * when it reports their end. Fixture joins a Platform, the control under test, a log sink and
 * counters for the two completion events. Each test asks for sounds and then moves time on by hand
 * with step() or run_for(). Results are read from the counters, the channels and the platform's
 * trace, which sounds() turns into short strings in the order the events happened.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "book/settings/GlobalVars.hpp"
#include "book/sound/SoundControl.hpp"
#include "platform/Platform.hpp"
#include "platform/bundle/BundleLoader.hpp"
#include "platform/files/FolderSource.hpp"
#include "platform/log/Log.hpp"
#include "support/TempFolder.hpp"
#include "support/ZipWriter.hpp"

using namespace llyfr;
using llyfr::book::GlobalVars;
using llyfr::book::SoundControl;

namespace {

// A sound of `ms` milliseconds at 1 kHz.
SoundPtr clip(const std::string& name, int ms) {
    // One sample per millisecond: at 1000 Hz and one channel, clip("pop", 200) holds 200 samples
    // and lasts 200 ms.
    return Sound::decoded(name, 1000, 1, std::vector<int16_t>(static_cast<size_t>(ms), 1000));
}

// The book folder is the test data folder: music paths are "sound/...". Ticks of 25 ms.
struct Fixture {
    // Declared before sc, which is built from it: members are constructed from the top down and
    // destroyed from the bottom up, so the platform outlives the control.
    Platform p{[] {
        PlatformConfig c;
        c.book_dir = LLYFR_TEST_DATA;
        c.ticks_per_second = 40;
        return c;
    }()};
    SoundControl sc{p};
    std::vector<std::string> log;
    // Comes after log, which it writes to, so the sink is gone before the vector is destroyed. It
    // captures this, as the listeners below do, so a Fixture must not be copied or moved.
    LogSinkScope sink{[this](std::string_view t) { log.emplace_back(t); }};
    int music_done = 0, talking_done = 0;

    Fixture() {
        p.trace().set_capture(true);
        sc.add_event_listener(SoundControl::MUSIC_COMPLETE, [this](Event&) { ++music_done; });
        sc.add_event_listener(SoundControl::TALKING_COMPLETE, [this](Event&) { ++talking_done; });
        // The language is static and outlives a test, so it is set anew here. A test that needs
        // another one must set it after building its Fixture, or this line overwrites it.
        GlobalVars::static_language = "cy";
    }

    // The trace's sound events, as "play file channel" / "stop file channel" / "end file".
    std::vector<std::string> sounds() {
        std::vector<std::string> out;
        for (auto& l : p.trace().captured()) {
            // Finds the quoted key in the JSON line and takes what follows up to the next quote.
            // It therefore reads string values only, and gives an empty string when the key is
            // absent.
            auto field = [&](const char* k) {
                auto key = std::string("\"") + k + "\":\"";
                auto at = l.find(key);
                if (at == std::string::npos) return std::string();
                at += key.size();
                return l.substr(at, l.find('"', at) - at);
            };
            auto ev = field("event");
            if (ev == "sound_play") out.push_back("play " + field("file") + " " + field("channel"));
            // A boolean has no quotes, so field() cannot read it. It splits one kind of event in
            // two: a sound that ran out becomes "end", one that was cut short becomes "stop".
            bool ended = l.find("\"ended\":true") != std::string::npos;
            if (ev == "sound_stop" && !ended) out.push_back("stop " + field("file") + " " + field("channel"));
            if (ev == "sound_stop" && ended) out.push_back("end " + field("file"));
        }
        return out;
    }
    bool logged(std::string_view part) const {
        return std::any_of(log.begin(), log.end(),
                           [&](auto& l) { return l.find(part) != std::string::npos; });
    }
};

using Sounds = std::vector<std::string>;

}  // namespace

TEST(SoundControl, MusicPlaysOnceLoadedAndSaysWhenItIsDone) {
    Fixture f;
    f.sc.import_music("sound/late_tone.mp3", 1, 0.5);
    EXPECT_FALSE(f.sc.music_channel().playing());  // loading
    f.p.step();
    ASSERT_TRUE(f.sc.music_channel().playing());
    EXPECT_EQ(f.sc.music_channel().volume(), 0.5);
    EXPECT_EQ(f.sc.import_object()->name, "sound/late_tone.mp3");
    // The loop argument 1 means one repeat after the first pass, 600 ms in all. 0.575 s is 23
    // ticks and ends at 575 ms; the single step after it reaches 600, which pins the event to one
    // exact tick.
    f.p.run_for(0.575);  // two passes of 300 ms from the first tick: not yet
    EXPECT_EQ(f.music_done, 0);
    f.p.step();
    EXPECT_EQ(f.music_done, 1);
    EXPECT_EQ(f.sounds(), (Sounds{"play sound/late_tone.mp3 music", "end sound/late_tone.mp3"}));
}

TEST(SoundControl, SamePathWithoutRefreshChangesNothing) {
    Fixture f;
    f.sc.import_music("sound/tone.ogg", AudioEngine::LOOP_FOREVER, 1, true);
    f.p.run_for(0.1);
    double before = f.sc.music_channel().position();
    f.sc.import_music("sound/tone.ogg", 0, 0.2);  // neither restarted nor changed
    // Two ticks move an undisturbed sound on by exactly 50 ms; a restart would have put the
    // position back near 0.
    f.p.run_for(0.05);
    EXPECT_EQ(f.sc.music_channel().position(), before + 50);
    EXPECT_EQ(f.sc.music_channel().volume(), 1.0);
    EXPECT_EQ(f.sc.import_object()->music_loop, AudioEngine::LOOP_FOREVER);
    EXPECT_EQ(f.sounds().size(), 1u);

    // With refresh the file loads again and starts over from its beginning.
    f.sc.import_music("sound/tone.ogg", 0, 0.2, true);
    // The fresh load lands on this step and the sound starts in it, so its position is still 0.
    f.p.step();
    EXPECT_EQ(f.sc.music_channel().position(), 0);
    EXPECT_EQ(f.sc.music_channel().volume(), 0.2);
    EXPECT_EQ(f.sounds(), (Sounds{"play sound/tone.ogg music", "stop sound/tone.ogg music",
                                  "play sound/tone.ogg music"}));
}

TEST(SoundControl, OnlyTheLastOfTwoLoadingImportsPlays) {
    Fixture f;
    // No tick passes between the two calls, so the first load is still open when the second
    // replaces it. A single play event shows that the first was given up, not played and then
    // stopped.
    f.sc.import_music("sound/late_tone.mp3");
    f.sc.import_music("sound/tone.wav");
    f.p.run_for(1.0);
    EXPECT_EQ(f.sounds(), (Sounds{"play sound/tone.wav music", "end sound/tone.wav"}));
    EXPECT_EQ(f.music_done, 1);
}

TEST(SoundControl, MusicThatCannotLoadIsLoggedAndNeverCompletes) {
    for (const char* path : {"sound/no_such.mp3", "sound/not_sound.mp3", "../outside.mp3", "/etc/passwd"}) {
        SCOPED_TRACE(path);
        // Built anew for each path, so that an error logged for one path cannot satisfy the check
        // for the next.
        Fixture f;
        f.sc.import_music(path);
        f.p.run_for(1.0);
        EXPECT_TRUE(f.logged("The following error occured: ")) << (f.log.empty() ? "" : f.log.back());
        EXPECT_FALSE(f.sc.music_channel().playing());
        EXPECT_EQ(f.music_done, 0);
        EXPECT_TRUE(f.sounds().empty());
        EXPECT_EQ(f.sc.import_object()->loading, 0u);
    }
}

TEST(SoundControl, SoundIdsPreferTheLanguageSymbol) {
    struct Case {
        const char* language;
        std::vector<const char*> library;
        const char* id;
        const char* plays;  // null: nothing
    };
    // The id with "_" and the language added is tried first, then the id as given. So
    // "camera_sfx_cy" under "cy" finds no "camera_sfx_cy_cy" and falls back to itself, while
    // "spot" under "cy" does not settle for "spot_en". The first and third rows add the two
    // symbols in opposite order, to show that the order does not decide.
    const Case cases[] = {
        {"cy", {"spot_cy", "spot"}, "spot", "spot_cy"},
        {"en", {"spot_cy", "spot"}, "spot", "spot"},
        {"en", {"camera_sfx", "camera_sfx_en"}, "camera_sfx", "camera_sfx_en"},
        {"cy", {"camera_sfx_cy"}, "camera_sfx_cy", "camera_sfx_cy"},
        {"cy", {"spot_en"}, "spot", nullptr},
    };
    for (auto& c : cases) {
        Fixture f;
        SCOPED_TRACE(std::string(c.language) + " " + c.id);
        for (auto* n : c.library) f.p.sounds().add(n, clip(n, 100));
        GlobalVars::static_language = c.language;
        f.sc.play_sound_by_name(c.id);
        if (c.plays) {
            EXPECT_EQ(f.sounds(), Sounds{std::string("play ") + c.plays + " effects"});
        } else {
            EXPECT_TRUE(f.sounds().empty());
            EXPECT_TRUE(
                f.logged("The following error occured: no sound symbol named \"spot_cy\" or \"spot\""));
        }
    }
}

TEST(SoundControl, EffectsOverlap) {
    Fixture f;
    f.p.sounds().add("pop", clip("pop", 200));
    f.sc.play_sound_by_name("pop");
    f.p.step();
    // Held by value: once the second pop takes over effects_channel(), this copy is the way to ask
    // about the first.
    SoundChannel first = f.sc.effects_channel();
    f.sc.play_sound_by_name("pop", 0, 0.3);
    EXPECT_TRUE(first.playing());
    EXPECT_EQ(f.p.audio().playing_count(), 2u);
    EXPECT_EQ(f.sc.effects_channel().volume(), 0.3);
    // Only the last effect is this control's to stop.
    f.sc.cleanup();
    EXPECT_TRUE(first.playing());
    EXPECT_FALSE(f.sc.effects_channel().playing());
}

TEST(SoundControl, TalkingClipsAreIgnoredWhileTheSameIdPlays) {
    Fixture f;
    f.p.sounds().add("spot", clip("spot", 100));
    f.p.sounds().add("jigsaw", clip("jigsaw", 100));
    f.sc.play_talking_by_name("spot");
    EXPECT_EQ(f.sc.talking_status(), "still_playing");
    EXPECT_EQ(f.sc.current_talking(), "spot");
    f.p.step();
    f.sc.play_talking_by_name("spot");  // ignored: it plays
    // With the step above this makes 125 ms, past the clip's 100. Had the ignored call started it
    // over, the list at the end would hold one more play.
    f.p.run_for(0.1);
    EXPECT_EQ(f.sc.talking_status(), "not_playing");
    EXPECT_EQ(f.talking_done, 1);
    f.sc.play_talking_by_name("spot");  // ended: plays again
    f.p.step();
    f.sc.play_talking_by_name("jigsaw");  // another id: the first stops
    f.p.run_for(0.5);
    // Three clips were started but only two notices arrive: the first "spot" and "jigsaw" ran out,
    // while the second "spot" was cut off, which sends none.
    EXPECT_EQ(f.talking_done, 2);
    EXPECT_EQ(f.sounds(), (Sounds{"play spot talking", "end spot", "play spot talking", "stop spot talking",
                                  "play jigsaw talking", "end jigsaw"}));
}

TEST(SoundControl, AfterStopAllTheSameTalkingIdStaysIgnored) {
    Fixture f;
    f.p.sounds().add("find_obj", clip("find_obj", 1000));
    f.p.sounds().add("spot", clip("spot", 1000));
    f.sc.play_talking_by_name("find_obj");
    f.p.step();
    // Stops the sound at the engine and not through the control, whose record of the current id
    // stays as it was. play_talking_by_name goes by that record, so silence alone does not let the
    // same id play again.
    f.p.audio().stop_all();
    f.p.run_for(2.0);
    // Cut short: no notice, and the status still says it plays.
    EXPECT_EQ(f.talking_done, 0);
    EXPECT_EQ(f.sc.talking_status(), "still_playing");
    f.sc.play_talking_by_name("find_obj");
    EXPECT_FALSE(f.sc.talking_channel().playing());
    // Another id first, then the same id is heard again.
    f.sc.play_talking_by_name("spot");
    f.sc.play_talking_by_name("find_obj");
    EXPECT_TRUE(f.sc.talking_channel().playing());
    EXPECT_EQ(f.sounds(), (Sounds{"play find_obj talking", "stop find_obj talking", "play spot talking",
                                  "stop spot talking", "play find_obj talking"}));
}

TEST(SoundControl, MissingTalkingClipStillBecomesTheCurrentId) {
    Fixture f;
    f.sc.play_talking_by_name("well_done_all_bones_sfx");
    EXPECT_EQ(f.sc.current_talking(), "well_done_all_bones_sfx");
    EXPECT_EQ(f.sc.talking_status(), "not_playing");
    EXPECT_TRUE(f.logged("The following error occured: "));
    f.p.run_for(1.0);
    EXPECT_EQ(f.talking_done, 0);
}

TEST(SoundControl, CleanupStopsEverythingAndAbandonsALoad) {
    Fixture f;
    f.sc.cleanup();  // before anything played: nothing to do
    EXPECT_TRUE(f.sounds().empty());

    f.p.sounds().add("spot", clip("spot", 1000));
    f.sc.play_talking_by_name("spot");
    f.sc.import_music("sound/tone.wav");
    f.sc.cleanup();  // the music is still loading: it never starts
    // A load waits as a pending call in the scheduler, so zero here shows that cleanup() withdrew
    // it at once, without a tick.
    EXPECT_EQ(f.p.scheduler().pending_call_count(), 0u) << "the load is dropped, not left to land";
    f.p.run_for(2.0);
    EXPECT_EQ(f.sounds(), (Sounds{"play spot talking", "stop spot talking"}));
    EXPECT_EQ(f.talking_done + f.music_done, 0);

    // A control that goes away with a load and a clip on their way is not called back.
    auto gone = std::make_unique<SoundControl>(f.p);
    gone->import_music("sound/tone.wav");
    gone->play_talking_by_name("spot");
    // Destruction has to withdraw the load and stop the clip by itself, since a call that landed
    // later would reach an object that no longer exists.
    gone.reset();
    EXPECT_EQ(f.p.scheduler().pending_call_count(), 0u);
    f.p.run_for(2.0);
    EXPECT_EQ(f.p.audio().playing_count(), 0u);
}

TEST(SoundControl, MusicComesFromAZippedBookToo) {
    // Binary mode and stream buffer iterators copy the file byte for byte; formatted reading would
    // skip whitespace bytes and spoil the sound.
    std::ifstream in(std::string(LLYFR_TEST_DATA) + "/sound/tone.ogg", std::ios::binary);
    std::string ogg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    test::TempFolder dir;
    auto zip = dir.write("book.zip", test::write_zip({{"audio/cy/title.ogg", ogg}}));
    PlatformConfig c;
    // book_dir names the zip file itself here, not a folder, and the music path is looked up
    // inside it.
    c.book_dir = zip;
    Platform p(c);
    SoundControl sc(p);
    int done = 0;
    sc.add_event_listener(SoundControl::MUSIC_COMPLETE, [&](Event&) { ++done; });
    sc.import_music("audio/cy/title.ogg");
    p.step();
    EXPECT_TRUE(sc.music_channel().playing());
    p.run_for(0.5);
    EXPECT_EQ(done, 1);
}

TEST(SoundControl, LibrarySoundsComeFromALoadedBundle) {
    auto file = [](const char* name) {
        std::ifstream in(std::string(LLYFR_TEST_DATA) + "/sound/" + name, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    test::TempFolder dir;
    dir.write("library.llb/bundle.json", std::string(R"({
        "format": 1, "root": "Root", "symbols": { "Root": { "layers": [] } },
        "sounds": { "find_obj_cy": "audio/find_obj_cy.wav", "find_obj": "audio/find_obj.ogg" } })"));
    // The "cy" symbol is a WAV and the plain one an Ogg, each with its own file name, so the trace
    // shows which of them was chosen.
    dir.write("library.llb/audio/find_obj_cy.wav", file("tone.wav"));
    dir.write("library.llb/audio/find_obj.ogg", file("tone.ogg"));

    Fixture f;
    // Loaded for the run, as Main keeps the artwork library.
    BundleLoader library(f.p);
    bool complete = false;
    library.add_event_listener(BundleLoader::COMPLETE, [&](Event&) { complete = true; });
    library.load_source(std::make_shared<FolderSource>(dir / "library.llb"), "library.llb");
    // The limit of five ticks makes a load that does not complete fail at the assertion instead of
    // hanging the test.
    for (int i = 0; i < 5 && !complete; ++i) f.p.step();
    ASSERT_TRUE(complete);

    GlobalVars::static_language = "cy";
    f.sc.play_talking_by_name("find_obj");
    f.p.run_for(0.5);
    EXPECT_EQ(f.talking_done, 1);
    GlobalVars::static_language = "en";
    f.sc.play_sound_by_name("find_obj", 0, 0.3);
    auto s = f.sounds();
    // The clip's play and end, then the effect's play. No tick follows the effect, so it has no
    // end yet and s[2] is its start.
    ASSERT_EQ(s.size(), 3u);
    EXPECT_NE(s[0].find("find_obj_cy.wav talking"), std::string::npos) << s[0];
    EXPECT_NE(s[2].find("find_obj.ogg effects"), std::string::npos) << s[2];
}
