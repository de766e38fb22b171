/*
 * Plays short real sounds through OpenALEngine and checks what a caller sees: positions, loops,
 * parts, end notices and stop_all. The fixture hands its Scheduler to the engine, and run_until
 * drives that scheduler by hand while a predicate samples the channel between ticks. Time is the
 * real clock's, so position checks use bounds or a tolerance. The last test leaves the fixture
 * aside and checks which engine Platform picks when a device can or cannot be opened.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/Platform.hpp"
#include "platform/audio/OpenALEngine.hpp"
#include "platform/audio/SoundLoader.hpp"
#include "platform/time/Clock.hpp"
#include "platform/time/Scheduler.hpp"
#include "support/LogCapture.hpp"

using namespace llyfr;

namespace {

std::string data(const char* name) { return std::string(LLYFR_TEST_DATA) + "/sound/" + name; }

// Real output on the real clock. Without a sound card (CI), OpenAL Soft's null output still
// mixes in real time, so positions and ends behave as on a device.
class OpenALEngineTest : public ::testing::Test {
protected:
    // A skip in SetUp also skips the test body, so the bodies can use engine without a null check.
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 0);  // a developer's own choice stays
        auto opened = OpenALEngine::open(scheduler, nullptr);
        if (!opened) GTEST_SKIP() << "no OpenAL device: " << opened.error();
        engine = std::move(*opened);
    }

    // Ticks at about 100 a second until `until` holds or `seconds` have passed.
    template <class F>
    void run_until(F until, double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!until() && std::chrono::steady_clock::now() < end) {
            scheduler.tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Declaration order matters: members are destroyed in reverse, so the engine goes before the
    // scheduler it was given, and the scheduler before its clock.
    RealClock clock;
    Scheduler scheduler{clock, 100};
    std::unique_ptr<OpenALEngine> engine;
};

}  // namespace

TEST_F(OpenALEngineTest, PlaysAnMp3WithAdvancingPositionAndAnEndNotice) {
    auto mp3 = SoundLoader::load_file(data("late_tone.mp3"));
    ASSERT_TRUE(mp3.ok()) << mp3.error;
    EXPECT_STREQ(engine->backend(), "openal");
    int notices = 0;
    auto ch = engine->play(mp3.sound, {}, [&] { ++notices; });
    ASSERT_TRUE(ch.playing());
    std::vector<double> seen;
    run_until(
        [&] {
            seen.push_back(ch.position());
            return notices > 0;
        },
        5.0);
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(ch.playing());
    ASSERT_GE(seen.size(), 3u);
    double highest = 0;
    for (double s : seen) highest = std::max(highest, s);
    EXPECT_GT(highest, 0.0);
    EXPECT_LE(highest, 300.0);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]) << "position went back at " << i;
}

TEST_F(OpenALEngineTest, LoopsPlayEveryPassAndStreamedSoundsPlayToo) {
    auto streamed = SoundLoader::load_file(data("late_tone.mp3"), "", 0.1);
    ASSERT_TRUE(streamed.ok() && streamed.sound->streamed());
    int notices = 0;
    // One loop means two passes, and the notice is expected once, after the second.
    auto ch = engine->play(streamed.sound, {1, 0.5, 0, "music"}, [&] { ++notices; });
    bool wrapped = false;
    double last = 0;
    run_until(
        [&] {
            double pos = ch.position();
            // A pass is 300 ms and readings come about 10 ms apart, so a fall of more than 50, say
            // from 290 to 5, is a restart and not jitter. Asking for playing() keeps a reading
            // taken after the end from counting.
            if (ch.playing() && pos + 50 < last) wrapped = true;
            last = pos;
            return notices > 0;
        },
        5.0);
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(wrapped) << "the second pass began from the start";
}

TEST_F(OpenALEngineTest, APartOfASoundEndsAtItsEnd) {
    auto mp3 = SoundLoader::load_file(data("late_tone.mp3"));
    ASSERT_TRUE(mp3.ok());
    int notices = 0;
    PlayOptions part{0, 1, 100, "word", 180};
    auto ch = engine->play(mp3.sound, part, [&] { ++notices; });
    double lowest = 1e9, highest = 0;
    run_until(
        [&] {
            lowest = std::min(lowest, ch.position());
            highest = std::max(highest, ch.position());
            return notices > 0;
        },
        5.0);
    EXPECT_EQ(notices, 1);
    EXPECT_GE(lowest, 100.0);
    // Readings 10 ms apart would seldom hit 180 by chance. The predicate reads the position before
    // it checks the notice, so the reading after the end counts too and has to give the part's
    // end.
    EXPECT_NEAR(highest, 180.0, 0.1);
}

TEST_F(OpenALEngineTest, StopAllSilencesAndSendsNoNotice) {
    auto mp3 = SoundLoader::load_file(data("late_tone.mp3"));
    ASSERT_TRUE(mp3.ok());
    int notices = 0;
    auto a = engine->play(mp3.sound, {AudioEngine::LOOP_FOREVER, 1, 0, "music"}, [&] { ++notices; });
    auto b = engine->play(mp3.sound, {}, [&] { ++notices; });
    run_until([] { return false; }, 0.1);
    engine->stop_all();
    EXPECT_FALSE(a.playing());
    EXPECT_FALSE(b.playing());
    EXPECT_EQ(engine->playing_count(), 0u);
    // Longer than the 300 ms sound, so a notice still due for b would arrive within this wait.
    run_until([] { return false; }, 0.5);
    EXPECT_EQ(notices, 0);
}

TEST(AudioChoice, DesktopRunsFallBackToTheNullEngineWithoutADevice) {
    // No such driver: no device opens (unless OpenAL was set up earlier in this process).
    setenv("ALSOFT_DRIVERS", "llyfr-no-such-driver", 0);
    bool device;
    {
        RealClock clock;
        Scheduler scheduler(clock);
        // The opened engine is a temporary that is destroyed with this statement, before Platform
        // tries for a device of its own.
        device = OpenALEngine::open(scheduler, nullptr).ok();
    }
    test::LogCapture log;
    PlatformConfig c;
    c.headless = false;
    Platform p(c);
    EXPECT_STREQ(p.audio().backend(), device ? "openal" : "null");
    if (!device) {
        EXPECT_EQ(log.count_containing({"Audio: no sound output device could be opened"}), 1u);
        // Silent, but on time: positions follow the real clock.
        auto ch = p.audio().play(Sound::decoded("beep", 1000, 1, std::vector<int16_t>(500)), {});
        // The beep is 500 frames at 1000 Hz, half a second, so 30 ms falls well inside it.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        p.step();
        EXPECT_GT(ch.position(), 0);
    }
}
