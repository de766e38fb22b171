// The built sample book's title page in the null mixer: the spoken title stands clearly above
// the music it ducks, and the music comes back to its full volume after the voice.

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "book/navigation/PageLoader.hpp"
#include "book/navigation/PageTypeRegistry.hpp"
#include "book/settings/GlobalVars.hpp"
#include "book/shell/BookPageTypes.hpp"
#include "book/shell/Main.hpp"
#include "book/sound/SoundControl.hpp"
#include "platform/Platform.hpp"
#include "platform/audio/NullAudioEngine.hpp"
#include "platform/audio/SoundLoader.hpp"
#include "platform/store/KeyValueStore.hpp"
#include "support/BookInProcess.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
using namespace llyfr::book;
using json = nlohmann::json;

namespace {

// Plays the sample book's title page step by step and measures how its music gives way to the
// voice. title_in() stores the language, starts the platform and the book, and records voice and
// music into separate files while it follows the trace for the start and end of the spoken title.
// Those two times then pick the stretch of both recordings to compare and the spans in which the
// music's volume is checked. The second test looks only at whether ducking is switched on, for two
// different books.
const std::string BOOK = std::string(LLYFR_BUILD_DIR) + "/books/sample";

// The times are in seconds and only the first channel is read. Frames past the end add nothing but
// still count in the average, so a short recording reads as quieter. The 1 keeps an empty span
// from dividing by zero.
double rms(const Sound& s, double from, double to) {
    const auto a = static_cast<int64_t>(from * s.sample_rate()),
               b = static_cast<int64_t>(to * s.sample_rate());
    double sum = 0;
    for (int64_t i = a; i < b && i < s.frames(); ++i)
        sum += std::pow(s.samples()[size_t(i * s.channels())] / 32768.0, 2);
    return std::sqrt(sum / double(std::max<int64_t>(1, b - a)));
}

// A failed ASSERT leaves only this function, so the caller still goes on to the other language.
void title_in(const std::string& lang) {
    test::TempFolder dir;
    // Has to come before the book starts, which uses the same data folder.
    KeyValueStore::open(dir / "data", GlobalVars::STORE_NAME)->set("language", lang);
    PlatformConfig c;
    c.book_dir = BOOK;
    c.data_dir = dir / "data";
    Platform platform(c);
    platform.trace().set_capture(true);
    auto& mixer = dynamic_cast<NullAudioEngine&>(platform.audio());
    // The inner function is kept by the mixer beyond this call, so it holds its own copy of the
    // role.
    auto role = [](SoundRole r) { return [r](const PlayOptions& o) { return o.role == r; }; };
    // Recording starts before the book does, because the trace's times are used below as positions
    // in these files.
    ASSERT_TRUE(mixer.record_to(dir / "voices.wav", role(SoundRole::Voice)));
    ASSERT_TRUE(mixer.record_to(dir / "music.wav", role(SoundRole::Bed)));

    test::BookInProcess book(platform, "swf/story/title");
    ASSERT_TRUE(book.running());
    Main& main = book.main;

    // Until the title has been spoken, then 1 s more; the music's volume as the engine has it,
    // tick by tick.
    double spoken = -1, ended = -1;
    std::vector<std::pair<double, double>> volumes;
    // At most 600 steps, 20 s at 30 a second, so a title that never ends fails instead of hanging.
    for (int i = 0; i < 30 * 20 && (ended < 0 || platform.scheduler().now() < ended + 1); ++i) {
        platform.step();
        for (auto& line : platform.trace().captured()) {
            auto j = json::parse(line);
            if (j["event"] == "sound_play" && j["file"] == "audio/" + lang + "/title.mp3") spoken = j["t"];
            // Only a stop marked as ended counts; a voice cut short leaves the time unset. Reading
            // a line again on a later step would set the same time.
            if (j["event"] == "sound_stop" && j["file"] == "audio/" + lang + "/title.mp3" && j["ended"])
                ended = j["t"];
        }
        const auto& music = main.state().page_control->state().sound_control->music_channel();
        volumes.emplace_back(platform.scheduler().now(), mixer.effective_volume(music.id()));
    }
    // The files must be finished before they are loaded.
    mixer.stop_recording();
    ASSERT_GE(spoken, 0);
    ASSERT_GT(ended, spoken);

    auto voices = SoundLoader::load_file(dir / "voices.wav", {}, 1e9);
    auto music = SoundLoader::load_file(dir / "music.wav", {}, 1e9);
    ASSERT_TRUE(voices.ok() && music.ok());
    const double speech = rms(*voices.sound, spoken, ended), bed = rms(*music.sound, spoken, ended);
    EXPECT_GE(speech, 2 * bed) << "speech " << speech << ", music " << bed;
    EXPECT_GT(bed, 0.01) << "the music plays on beneath";

    // 400 ms after the voice, the music starts back up; 250 ms later it is whole again.
    for (auto& [t, volume] : volumes) {
        // The stretches in between are left unchecked, as the volume may be moving there. For a
        // title from 1.0 to 3.0 s, the volume must be 0.35 after 1.3 and up to 3.4, between the
        // two levels from 3.45 to 3.6, and 1 from 3.65 on.
        if (t > spoken + 0.3 && t <= ended + 0.4) {
            EXPECT_NEAR(volume, 0.35, 1e-9) << t;
        } else if (t >= ended + 0.65) {
            EXPECT_NEAR(volume, 1, 1e-9) << t;
        } else if (t > ended + 0.45 && t < ended + 0.6) {
            EXPECT_GT(volume, 0.35) << t;
            EXPECT_LT(volume, 1) << t;
        }
    }
    main.shutdown();
}

}  // namespace

TEST(DuckingBook, TheSpokenTitleStandsAboveItsMusicWhichComesBackAfterIt) {
    for (const char* lang : {"cy", "en"}) {
        SCOPED_TRACE(lang);
        title_in(lang);
    }
}

// A book that does not ask for it keeps its music whole under every voice.
TEST(DuckingBook, OnlyABookThatAsksDucksItsMusic) {
    for (bool sample : {true, false}) {
        test::TempFolder dir;
        PlatformConfig c;
        c.book_dir = sample ? BOOK : std::string(LLYFR_TEST_DATA) + "/books/story";
        c.data_dir = dir / "data";
        Platform platform(c);
        test::BookInProcess book(platform, "swf/story/story_1");
        ASSERT_TRUE(book.running());
        EXPECT_EQ(platform.audio().ducking().has_value(), sample);
        book.main.shutdown();
        EXPECT_FALSE(platform.audio().ducking()) << "the end of the run turns it off";
    }
}
