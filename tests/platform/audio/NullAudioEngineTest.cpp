/*
 * Plays sounds on virtual time and checks what the engine says of them: positions, end notices,
 * trace lines, volumes under ducking, and mixed samples. Time moves when a test steps or runs the
 * Platform, so results can be foretold at tick boundaries, 25 ms apart at 40 ticks a second. mix()
 * and record_to() turn the same plays into samples, which lets a test compare what would be heard
 * with what the channels report.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "platform/Platform.hpp"
#include "platform/audio/NullAudioEngine.hpp"
#include "platform/audio/SoundLoader.hpp"
#include "platform/log/Log.hpp"

using namespace llyfr;
namespace fs = std::filesystem;

namespace {

// A sound of `ms` milliseconds at 1 kHz, so that frames are milliseconds.
SoundPtr tone(int ms, int16_t value = 16384, std::string name = "tone") {
    // A constant value makes a mix easy to foretell: 16384 of 32768 is half scale, 0.5 before
    // volume.
    return Sound::decoded(std::move(name), 1000, 1, std::vector<int16_t>(static_cast<size_t>(ms), value));
}

PlatformConfig at_fps(double fps) {
    PlatformConfig c;
    c.ticks_per_second = fps;
    return c;
}

// Gives access to mix(), record_to() and the like. The cast is to a reference, so another kind of
// engine throws instead of giving null.
NullAudioEngine& null_engine(Platform& p) { return dynamic_cast<NullAudioEngine&>(p.audio()); }

std::string data(const char* name) { return std::string(LLYFR_TEST_DATA) + "/sound/" + name; }

}  // namespace

TEST(NullAudioEngine, IsWhatHeadlessRunsGet) {
    Platform p;
    EXPECT_STREQ(p.audio().backend(), "null");
}

TEST(NullAudioEngine, PositionsLoopsAndEndsOverVirtualTime) {
    // Ticks of 25 ms; every sound starts at time 0.
    struct Check {
        int at_ms;
        double position;
        bool playing;
    };
    struct Case {
        const char* what;
        // Loops are passes after the first, so 2 loops of 100 ms last 300 ms.
        int length_ms, loops;
        double start_ms;
        std::vector<Check> checks;
        int ends_at_ms;  // the tick whose completion phase carries the end notice
    };
    // A start position applies to each pass: from 40 ms a pass of a 100 ms sound lasts 60, so at
    // 75 ms the second is 15 ms in and at 40 + 15 = 55. The two passes end at 120, which the tick
    // at 125 picks up. After the end the position rests on the sound's length.
    const Case cases[] = {
        {"once", 100, 0, 0, {{25, 25, true}, {75, 75, true}, {100, 100, false}}, 100},
        {"three passes", 100, 2, 0, {{150, 50, true}, {275, 75, true}, {300, 100, false}}, 300},
        {"every pass from the start position",
         100,
         1,
         40,
         {{25, 65, true}, {75, 55, true}, {100, 80, true}, {125, 100, false}},
         125},
        {"an end between ticks waits for the next tick",
         110,
         0,
         0,
         {{100, 100, true}, {125, 110, false}},
         125},
        {"forever", 100, AudioEngine::LOOP_FOREVER, 0, {{10000, 0, true}, {10025, 25, true}}, -1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Platform p(at_fps(40));
        int notices = 0;
        // Stays -1 if no notice comes, which is what the endless case expects.
        int notice_ms = -1;
        auto ch = p.audio().play(tone(c.length_ms), {c.loops, 1.0, c.start_ms, "effects"}, [&] {
            ++notices;
            notice_ms = static_cast<int>(std::lround(p.scheduler().now() * 1000));
        });
        EXPECT_TRUE(ch.playing());
        EXPECT_EQ(ch.position(), c.start_ms);
        int now_ms = 0;
        for (auto& k : c.checks) {
            // The clock runs on from one check to the next, so a case lists its checks in rising
            // time.
            while (now_ms < k.at_ms) {
                p.step();
                now_ms += 25;
            }
            EXPECT_EQ(ch.position(), k.position) << "at " << k.at_ms << " ms";
            EXPECT_EQ(ch.playing(), k.playing) << "at " << k.at_ms << " ms";
        }
        // A further second gives a repeated or unwanted notice the time to show up.
        p.run_for(1.0);
        EXPECT_EQ(notices, c.ends_at_ms < 0 ? 0 : 1);
        EXPECT_EQ(notice_ms, c.ends_at_ms);
    }
}

TEST(NullAudioEngine, PositionsAreWholeMillisecondsAtThirtyTicksASecond) {
    Platform p;  // 30 ticks a second: tick times are thirds of 100 ms
    auto ch = p.audio().play(tone(1000), {});
    p.step();
    p.step();
    p.step();
    // Compared exactly: three ticks of a thirtieth of a second must come out as 100 and not as a
    // hair less. A hair less at tick 30 would also leave the sound playing one tick too long.
    EXPECT_EQ(ch.position(), 100.0);
    for (int i = 0; i < 27; ++i) p.step();
    EXPECT_FALSE(ch.playing());
    EXPECT_EQ(ch.position(), 1000.0);
}

TEST(NullAudioEngine, StopAllEndsEverythingAndNoLateNoticeArrives) {
    Platform p(at_fps(40));
    int notices = 0;
    auto a = p.audio().play(tone(100), {}, [&] { ++notices; });
    auto b = p.audio().play(tone(1000), {0, 0.5, 0, "music"}, [&] { ++notices; });
    // Due at the very tick in which `a` ends: its notice is already on its way when this runs.
    auto call = p.scheduler().call_later(0.1, [&] { p.audio().stop_all(); });
    p.run_for(0.1);
    EXPECT_FALSE(a.playing());
    EXPECT_FALSE(b.playing());
    EXPECT_EQ(p.audio().playing_count(), 0u);
    EXPECT_EQ(b.position(), 100.0);  // where it was stopped
    p.run_for(2.0);
    EXPECT_EQ(notices, 0);
}

TEST(NullAudioEngine, StoppingOneLeavesTheOthers) {
    Platform p(at_fps(40));
    int a_end = 0, b_end = 0;
    auto a = p.audio().play(tone(200), {}, [&] { ++a_end; });
    auto b = p.audio().play(tone(200), {}, [&] { ++b_end; });
    p.run_for(0.05);
    a.stop();
    a.stop();  // twice is harmless
    // A default-made channel belongs to no sound: calls on it do nothing and it reads as stopped
    // at 0.
    SoundChannel idle;
    idle.stop();
    idle.set_volume(0.3);
    EXPECT_FALSE(idle.playing());
    EXPECT_EQ(idle.position(), 0);
    p.run_for(1.0);
    // stop() gives no end notice; the sound that ran out by itself sends one.
    EXPECT_EQ(a_end, 0);
    EXPECT_EQ(b_end, 1);
    EXPECT_EQ(a.position(), 50.0);
}

TEST(NullAudioEngine, ADroppedEndNoticeLeavesTheSoundPlaying) {
    // Dropped while the sound plays, and after it ended with its notice on the way.
    for (double drop_at : {0.05, 0.1}) {
        Platform p(at_fps(40));
        int notices = 0;
        auto ch = p.audio().play(tone(100), {}, [&] { ++notices; });
        EXPECT_TRUE(ch.end_notice().connected());
        auto call = p.scheduler().call_later(drop_at, [&] {
            ch.end_notice().disconnect();
            EXPECT_EQ(ch.playing(), drop_at < 0.1);
        });
        p.run_for(0.5);
        EXPECT_EQ(notices, 0) << drop_at;
        EXPECT_EQ(ch.position(), 100.0) << "it played to its end";
        // A dropped notice must not leave its call waiting in the scheduler.
        EXPECT_EQ(p.scheduler().pending_call_count(), 0u);
    }
    // A sound played without a notice has nothing to drop.
    Platform p;
    EXPECT_FALSE(p.audio().play(tone(100), {}).end_notice().connected());
}

TEST(NullAudioEngine, PlaysAndStopsAreTraced) {
    Platform p(at_fps(40));
    // Capture has to be on before the first play, or its line would be missing from the count
    // below.
    p.trace().set_capture(true);
    auto ch = p.audio().play(tone(100, 1, "audio/en/title.mp3"), {0, 1.7, 0, "music"});
    EXPECT_EQ(ch.volume(), 1.0);  // volumes are fractions up to 1
    // A volume change writes no line of its own; it shows in the stop line, hence four lines for
    // two sounds.
    ch.set_volume(0.25);
    ch.stop();
    // 25 ms long, so it ends by itself within the 50 ms run and is traced as ended, unlike the one
    // stopped by hand.
    p.audio().play(tone(25, 1, "pop"), {0, 0.5, 0, "effects"});
    p.run_for(0.05);
    auto& lines = p.trace().captured();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(
        lines[0].find(R"("event":"sound_play","file":"audio/en/title.mp3","channel":"music","volume":1.0)"),
        std::string::npos)
        << lines[0];
    EXPECT_NE(
        lines[1].find(R"("event":"sound_stop","file":"audio/en/title.mp3","channel":"music","volume":0.25,)"
                      R"("ended":false)"),
        std::string::npos)
        << lines[1];
    EXPECT_NE(lines[2].find(R"("event":"sound_play","file":"pop","channel":"effects","volume":0.5)"),
              std::string::npos);
    EXPECT_NE(
        lines[3].find(R"("event":"sound_stop","file":"pop","channel":"effects","volume":0.5,"ended":true)"),
        std::string::npos)
        << lines[3];
}

TEST(NullAudioEngine, MixFollowsPositionsLoopsAndVolume) {
    Platform p(at_fps(40));
    auto& e = null_engine(p);
    // 100 ms at half scale, twice, at volume 0.5, starting 50 ms into the mix window.
    p.run_for(0.05);
    e.play(tone(100, 16384), {1, 0.5, 0, "effects"});
    std::vector<float> out;
    // The window reaches to 0.3 s while the clock stands at 0.05: the mix is worked out from the
    // plays on record, not from ticks passed. 300 frames of two samples give 600.
    e.mix(0.0, 0.3, out, 1000);
    ASSERT_EQ(out.size(), 600u);
    for (int i = 0; i < 300; ++i) {
        // Half scale times volume 0.5 is 0.25, for two passes of 100 ms from 50 to 250.
        float want = (i >= 50 && i < 250) ? 0.25f : 0.0f;
        ASSERT_NEAR(out[2 * i], want, 1e-6) << i;
        ASSERT_NEAR(out[2 * i + 1], want, 1e-6) << i;  // mono goes to both sides
    }
}

TEST(NullAudioEngine, MixResamplesToTheOutputRate) {
    Platform p(at_fps(40));
    auto& e = null_engine(p);
    auto ramp_pcm = std::vector<int16_t>(8000);
    for (size_t i = 0; i < ramp_pcm.size(); ++i) ramp_pcm[i] = static_cast<int16_t>(i * 4);
    e.play(Sound::decoded("ramp", 8000, 1, ramp_pcm), {});
    std::vector<float> out;
    e.mix(0.0, 0.5, out, 44100);
    ASSERT_EQ(out.size(), 44100u);
    // Output frame k is at k/44100 s: source frame k*8000/44100, between two ramp steps.
    for (int k : {0, 1, 441, 10000, 22049}) {
        // Output frame 1 lies at 0.18 of a source frame and must read about 0.73. Taking the
        // nearest source frame would give 0, far outside the tolerance, so this holds the mix to
        // linear interpolation.
        double src = k * 8000.0 / 44100.0;
        EXPECT_NEAR(out[2 * k] * 32768.0, src * 4, 0.05) << k;
    }
}

TEST(NullAudioEngine, RecordsWhatPlaysToAWavFile) {
    // The process id keeps test processes running at the same time out of each other's file.
    auto path = (fs::temp_directory_path() / ("llyfr-mix-" + std::to_string(getpid()) + ".wav")).string();
    {
        Platform p(at_fps(40));
        auto& e = null_engine(p);
        auto recording = e.record_to(path);
        ASSERT_TRUE(recording) << recording.error();
        p.run_for(0.25);
        auto tone_file = SoundLoader::load_file(data("tone.wav"));
        ASSERT_TRUE(tone_file.ok());
        e.play(tone_file.sound, {});
        p.run_for(0.75);
        e.stop_recording();
    }
    auto rec = SoundLoader::load_file(path);
    // Removed before the checks, so a failing one leaves no file behind.
    fs::remove(path);
    ASSERT_TRUE(rec.ok()) << rec.error;
    EXPECT_EQ(rec.sound->sample_rate(), 44100);
    EXPECT_EQ(rec.sound->channels(), 2);
    EXPECT_EQ(rec.sound->frames(), 44100);
    // Peak of the left side between two times in seconds; the samples are interleaved, hence 2 *
    // f.
    auto loud = [&](double from, double to) {
        int peak = 0;
        for (auto f = static_cast<size_t>(from * 44100); f < static_cast<size_t>(to * 44100); ++f)
            peak = std::max(peak, std::abs(static_cast<int>(rec.sound->samples()[2 * f])));
        return peak;
    };
    // Silence, the 250 ms tone from 0.25 s, silence again.
    EXPECT_EQ(loud(0.0, 0.25), 0);
    EXPECT_GT(loud(0.26, 0.49), 8000);
    EXPECT_EQ(loud(0.51, 1.0), 0);
}

TEST(NullAudioEngine, StreamedSoundsKeepTimeAndMixLikeDecodedOnes) {
    Platform p(at_fps(40));
    auto& e = null_engine(p);
    auto whole = SoundLoader::load_file(data("late_tone.mp3"));
    auto streamed = SoundLoader::load_file(data("late_tone.mp3"), "", 0.1);
    ASSERT_TRUE(whole.ok() && streamed.ok());
    // Without this the comparison could pass between two decoded sounds.
    ASSERT_TRUE(streamed.sound->streamed());

    auto a = e.play(whole.sound, {});
    std::vector<float> mix_whole;
    e.mix(0, 0.3, mix_whole);
    // Stopped at time 0, or the next mix would hold both sounds.
    a.stop();
    auto b = e.play(streamed.sound, {});
    std::vector<float> mix_streamed;
    e.mix(0, 0.3, mix_streamed);
    EXPECT_EQ(mix_streamed, mix_whole);

    int notices = 0;
    b.stop();
    auto c = e.play(streamed.sound, {}, [&] { ++notices; });
    p.run_for(0.275);
    EXPECT_TRUE(c.playing());
    p.run_for(0.025);  // 300 ms: its length
    EXPECT_FALSE(c.playing());
    EXPECT_EQ(notices, 1);
}

// A no-op here: said once, and only with --verbose, so a normal run's one audio line is the
// one that names the output.
TEST(NullAudioEngine, AmbientModeIsLoggedOnceAndOnlyWhenVerbose) {
    for (bool verbose : {false, true}) {
        Platform p;
        std::vector<std::string> log;
        LogSinkScope sink([&](std::string_view t) { log.emplace_back(t); });
        Log::set_verbose(verbose);
        p.audio().set_ambient_mode();
        p.audio().set_ambient_mode();
        // The setting outlives the Platform, so it is put back before the next pass and later
        // tests.
        Log::set_verbose(false);
        EXPECT_EQ(log.size(), verbose ? 1u : 0u) << verbose;
    }
}

TEST(NullAudioEngine, APartOfASoundPlaysFromItsStartToItsEnd) {
    Platform p(at_fps(40));
    p.trace().set_capture(true);
    auto& e = null_engine(p);
    std::vector<int16_t> pcm(1000);
    // Each sample holds its frame number, so a mixed value tells which frame was played.
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(i);
    int ended = 0;
    PlayOptions part{0, 1, 200, "word", 500};
    auto ch = e.play(Sound::decoded("ramp", 1000, 1, pcm), part, [&] { ++ended; });
    std::vector<float> out;
    e.mix(0, 0.4, out, 1000);
    // Frames 200 to 499, then nothing.
    EXPECT_NEAR(out[0] * 32768, 200, 1e-3);
    EXPECT_NEAR(out[2 * 299] * 32768, 499, 1e-3);
    EXPECT_EQ(out[2 * 300], 0.0f);
    p.run_for(0.275);
    // Positions count from the start of the whole sound, not of the part: 200 + 275.
    EXPECT_DOUBLE_EQ(ch.position(), 475);
    p.run_for(0.025);
    EXPECT_FALSE(ch.playing());
    EXPECT_EQ(ended, 1);
    EXPECT_DOUBLE_EQ(ch.position(), 500);
    auto& lines = p.trace().captured();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find(R"("channel":"word","volume":1.0,"start":200.0,"end":500.0)"), std::string::npos)
        << lines[0];
    // Ends at or past the sound's own are its end, and say nothing of it.
    auto whole = e.play(tone(100), {0, 1, 0, "effects", 250});
    EXPECT_EQ(lines.back().find("\"end\""), std::string::npos) << lines.back();
    p.run_for(0.1);
    EXPECT_FALSE(whole.playing());
}

// Ticks of 25 ms. A voice from 0.1 s to 0.6 s over a bed at volume 0.8.
TEST(NullAudioEngine, BedsDuckUnderVoicesAndComeBackAfterTheHold) {
    Platform p(at_fps(40));
    auto& e = null_engine(p);
    // The default settings, as the checks below read them: gain 0.35, 250 ms down, a hold of 400
    // ms and 250 ms up. Halfway down, at 0.225 s, the gain is (1 + 0.35) / 2 = 0.675.
    e.set_ducking(Ducking{});
    auto bed = e.play(tone(5000), {0, 0.8, 0, "music", 0, SoundRole::Bed});
    auto effect = e.play(tone(5000), {0, 0.8, 0, "effects"});
    p.run_for(0.1);
    auto voice = e.play(tone(500), {0, 1, 0, "narration", 0, SoundRole::Voice});
    struct Check {
        double at;
        double gain;
    } checks[] = {
        {0.1, 1},      {0.225, 0.675}, {0.35, 0.35},   {0.6, 0.35},  // down in 250 ms, held
        {0.975, 0.35}, {1.0, 0.35},    {1.125, 0.675}, {1.25, 1},    // up 400 ms after the end
        {1.5, 1},
    };
    for (auto& c : checks) {
        p.run_for(c.at - p.scheduler().now());
        EXPECT_NEAR(e.effective_volume(bed.id()), 0.8 * c.gain, 1e-9) << c.at;
        EXPECT_NEAR(e.effective_volume(effect.id()), 0.8, 1e-9) << "effects never duck, " << c.at;
    }
    EXPECT_FALSE(voice.playing());

    // The mix follows the ramp: a 1 ms piece sounds at the gain of its time.
    std::vector<float> out;
    auto gain_heard = [&](double at) {
        // The clock is already at 1.5 s here, so the engine has to remember past gains. Bed and
        // effect add up to 0.5 * 0.8 * (gain + 1), and the division leaves (gain + 1) / 2.
        e.mix(at - 0.0005, at + 0.0005, out, 44100);
        return out[2] * 32768 / (16384 * 0.8 * 2);  // the bed and the effect, alike
    };
    EXPECT_NEAR(gain_heard(0.8), (0.35 + 1) / 2, 1e-3);
    EXPECT_NEAR(gain_heard(1.125), (0.675 + 1) / 2, 1e-3);
    EXPECT_NEAR(gain_heard(1.4), 1.0, 1e-3);
}

TEST(NullAudioEngine, OnlyHeardVoicesDuckAndARampCutShortTurnsWhereItStands) {
    Platform p(at_fps(40));
    auto& e = null_engine(p);
    e.set_ducking(Ducking{});
    auto bed = e.play(tone(10000), {0, 1, 0, "music", 0, SoundRole::Bed});
    auto quiet = e.play(tone(3000), {0, 0, 0, "narration", 0, SoundRole::Voice});
    p.run_for(0.5);
    EXPECT_DOUBLE_EQ(e.effective_volume(bed.id()), 1) << "a silent narration is no voice";
    // Ducking starts now and not at the voice's play: 125 ms is half the way down.
    quiet.set_volume(1);  // switched on while it plays
    p.run_for(0.125);
    EXPECT_NEAR(e.effective_volume(bed.id()), 0.675, 1e-9);
    quiet.stop();  // half way down: held there, then up from 0.675
    p.run_for(0.4);
    EXPECT_NEAR(e.effective_volume(bed.id()), 0.675, 1e-9);
    // Ramps keep their slope, 0.65 in 250 ms, wherever they begin: 50 ms up adds 0.13 to 0.675,
    // and 125 ms down takes 0.325 from 0.805, leaving 0.48.
    p.run_for(0.05);
    EXPECT_NEAR(e.effective_volume(bed.id()), 0.805, 1e-9);
    e.play(tone(200), {0, 1, 0, "talking", 0, SoundRole::Voice});  // back down from there
    p.run_for(0.125);
    EXPECT_NEAR(e.effective_volume(bed.id()), 0.48, 1e-9);

    e.set_ducking(std::nullopt);
    EXPECT_DOUBLE_EQ(e.effective_volume(bed.id()), 1) << "off: beds at their own volume at once";
}

TEST(NullAudioEngine, RecordingsOfChosenChannelsRunSideBySide) {
    const auto dir = fs::temp_directory_path() / ("llyfr-mixes-" + std::to_string(getpid()));
    fs::create_directories(dir);
    {
        Platform p(at_fps(40));
        auto& e = null_engine(p);
        // Builds the filter that picks what a recording takes in; the recording made without one
        // takes in both sounds.
        auto role = [](SoundRole r) { return [r](const PlayOptions& o) { return o.role == r; }; };
        ASSERT_TRUE(e.record_to((dir / "all.wav").string()));
        ASSERT_TRUE(e.record_to((dir / "voices.wav").string(), role(SoundRole::Voice)));
        e.play(tone(500, 8000), {0, 1, 0, "music", 0, SoundRole::Bed});
        e.play(tone(250, 4000), {0, 1, 0, "narration", 0, SoundRole::Voice});
        p.run_for(0.5);
        e.stop_recording();
    }
    auto all = SoundLoader::load_file((dir / "all.wav").string());
    auto voices = SoundLoader::load_file((dir / "voices.wav").string());
    fs::remove_all(dir);
    ASSERT_TRUE(all.ok() && voices.ok());
    const size_t early = 2 * 4410, late = 2 * 17640;  // 0.1 s and 0.4 s
    // Bed and voice add up, 8000 + 4000, until the voice ends at 0.25 s; the small tolerance
    // allows for rounding.
    EXPECT_NEAR(all.sound->samples()[early], 12000, 2);
    EXPECT_NEAR(voices.sound->samples()[early], 4000, 2);
    EXPECT_NEAR(all.sound->samples()[late], 8000, 2);
    EXPECT_EQ(voices.sound->samples()[late], 0);
}
