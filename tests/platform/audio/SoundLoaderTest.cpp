/*
 * Runs SoundLoader on small WAV, Ogg and MP3 files and compares the PCM, lengths, names and error
 * texts it gives. Sounds go in by path, as bytes, from a folder or zip source, and in the
 * background. Sounds above a length limit come back streamed, with no samples of their own, so
 * SoundReader and read_all pull their PCM out for comparison with the fully decoded copy.
 * Background loads deliver their result through a callback during a scheduler tick, which
 * Platform::step brings about.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/Platform.hpp"
#include "platform/audio/SoundLoader.hpp"
#include "platform/audio/SoundReader.hpp"
#include "platform/files/FolderSource.hpp"
#include "platform/files/ZipSource.hpp"
#include "support/ZipWriter.hpp"

using namespace llyfr;

namespace {

// tone.wav: 250 ms of 440 Hz, 8 kHz mono. tone.ogg: 250 ms, 22.05 kHz stereo. late_tone.mp3:
// 100 ms of silence then 200 ms of 660 Hz, 22.05 kHz mono, made by lame (with its tag).
std::string data(const char* name) { return std::string(LLYFR_TEST_DATA) + "/sound/" + name; }

std::vector<uint8_t> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<int16_t> read_all(SoundReader& r) {
    // Counts are in frames and samples are interleaved, so offsets and sizes are multiplied by the
    // channel count.
    std::vector<int16_t> out(static_cast<size_t>(r.sound().frames() * r.sound().channels()));
    int64_t got = 0;
    while (got < r.sound().frames()) {
        // Each call asks for up to 1000 frames, and the reader has to stop at the sound's end:
        // 5512 frames in full reads take five of 1000 and one of 512.
        int64_t n = r.read(out.data() + got * r.sound().channels(), 1000);
        // A reader that ends early must not loop for ever; the resize below then leaves a short
        // result, which the caller's comparison shows.
        if (n == 0) break;
        got += n;
    }
    out.resize(static_cast<size_t>(got * r.sound().channels()));
    return out;
}

// The largest difference between two equally long PCM runs; -1 when their lengths differ.
int max_difference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    if (a.size() != b.size()) return -1;
    int d = 0;
    // The subtraction is done in int, so even 32767 against -32768 gives 65535 and does not
    // overflow.
    for (size_t i = 0; i < a.size(); ++i) d = std::max(d, std::abs(a[i] - b[i]));
    return d;
}

}  // namespace

TEST(SoundLoader, DecodesWavOggAndMp3) {
    struct Case {
        const char* file;
        int rate, channels;
        int64_t frames;
    };
    // Frames are rate times length: 8000 x 0.25 = 2000, 22050 x 0.25 = 5512.5 cut to 5512, and
    // 22050 x 0.3 = 6615.
    const Case cases[] = {
        {"tone.wav", 8000, 1, 2000},
        {"tone.ogg", 22050, 2, 5512},
        // The encoder's delay and padding are gone: exactly the 300 ms that went in.
        {"late_tone.mp3", 22050, 1, 6615},
    };
    for (auto& c : cases) {
        auto r = SoundLoader::load_file(data(c.file));
        ASSERT_TRUE(r.ok()) << c.file << ": " << r.error;
        EXPECT_FALSE(r.sound->streamed());
        EXPECT_EQ(r.sound->sample_rate(), c.rate) << c.file;
        EXPECT_EQ(r.sound->channels(), c.channels) << c.file;
        EXPECT_EQ(r.sound->frames(), c.frames) << c.file;
        EXPECT_EQ(r.sound->name(), data(c.file));
    }
}

TEST(SoundLoader, Mp3PositionsCountFromTheFirstRealSample) {
    auto r = SoundLoader::load_file(data("late_tone.mp3"));
    ASSERT_TRUE(r.ok()) << r.error;
    auto& pcm = r.sound->samples();
    // With one channel, a sample index is also a frame number. If nothing reaches 1000, the index
    // ends at the sample count, 6615, and the check below fails.
    size_t first_loud = 0;
    while (first_loud < pcm.size() && std::abs(pcm[first_loud]) < 1000) ++first_loud;
    // The tone starts 100 ms in: frame 2205 at 22.05 kHz (with the delay it would be 3310).
    EXPECT_NEAR(static_cast<double>(first_loud), 2205, 4);
}

TEST(SoundLoader, FailuresSayWhy) {
    struct Case {
        std::string path;
        const char* says;
    };
    const Case cases[] = {
        {data("no_such_sound.mp3"), "no such file"},
        {data("not_sound.mp3"), "not a sound file"},
        {std::string(LLYFR_TEST_DATA) + "/sound", "no such file"},  // a folder
    };
    for (auto& c : cases) {
        // The second argument names the sound in the error in place of the path on disk.
        auto r = SoundLoader::load_file(c.path, "audio/x.mp3");
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find("audio/x.mp3"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
    }
    EXPECT_FALSE(SoundLoader::decode_bytes("empty", {}).ok());
    EXPECT_FALSE(SoundLoader::decode_bytes("garbage", bytes_of(data("not_sound.mp3"))).ok());
}

TEST(SoundLoader, BytesDecodeLikeTheFile) {
    auto from_file = SoundLoader::load_file(data("late_tone.mp3"));
    auto from_bytes = SoundLoader::decode_bytes("late_tone", bytes_of(data("late_tone.mp3")));
    ASSERT_TRUE(from_file.ok() && from_bytes.ok()) << from_bytes.error;
    EXPECT_EQ(from_bytes.sound->samples(), from_file.sound->samples());
}

TEST(SoundLoader, LongSoundsAreStreamedWithTheSamePcm) {
    for (const char* f : {"late_tone.mp3", "tone.ogg", "tone.wav"}) {
        SCOPED_TRACE(f);
        // The reference copy: the default limit decodes these files, 0.25 to 0.3 s long, in full.
        auto whole = SoundLoader::load_file(data(f));
        // Anything above 0.1 s counts as long here.
        auto file = SoundLoader::load_file(data(f), "", 0.1);
        auto mem = SoundLoader::decode_bytes(f, bytes_of(data(f)), 0.1);
        ASSERT_TRUE(whole.ok() && file.ok() && mem.ok());
        EXPECT_TRUE(file.sound->streamed());
        EXPECT_TRUE(mem.sound->streamed());
        EXPECT_TRUE(file.sound->samples().empty());
        EXPECT_EQ(file.sound->frames(), whole.sound->frames());
        for (auto* s : {&file, &mem}) {
            SoundReader r(s->sound);
            ASSERT_TRUE(r.ok()) << r.error();
            EXPECT_EQ(read_all(r), whole.sound->samples());
            // A second pass after a seek gives the same again (an MP3 decoder restarted
            // mid-stream may round a sample or two differently).
            r.seek(0);
            auto again = read_all(r);
            int d = max_difference(again, whole.sound->samples());
            // Checked apart from the limit below, since the -1 for unequal lengths would pass a
            // plain d <= 2.
            EXPECT_GE(d, 0) << "lengths " << again.size() << " and " << whole.sound->samples().size();
            EXPECT_LE(d, 2);
        }
    }
}

TEST(SoundLoader, LoadsInTheBackgroundAndCompletesOnATick) {
    Platform p;
    SoundLoad got;
    bool done = false;
    SoundLoader::load_file_async(p.scheduler(), data("tone.ogg"), "audio/tone.ogg", [&](SoundLoad r) {
        EXPECT_TRUE(p.scheduler().in_tick());
        got = std::move(r);
        done = true;
    });
    // The callback must not have run inside the call, and the single step below has to be enough
    // to deliver it.
    EXPECT_FALSE(done);
    p.step();
    ASSERT_TRUE(done);
    ASSERT_TRUE(got.ok()) << got.error;
    EXPECT_EQ(got.sound->name(), "audio/tone.ogg");
}

TEST(SoundLoader, LoadsFromTheBookFolderOrItsZip) {
    auto bytes = bytes_of(data("late_tone.mp3"));
    auto zip = ZipSource::open_bytes(std::make_shared<const Bytes>(test::write_zip(
                                         {{"audio/late_tone.mp3", std::string(bytes.begin(), bytes.end())}})),
                                     "book.zip");
    ASSERT_TRUE(zip) << zip.error();
    struct Case {
        FileSourcePtr source;
        std::string path;
        bool ok;
    };
    auto folder = std::make_shared<FolderSource>(std::string(LLYFR_TEST_DATA));
    // A path that climbs out with .., an absolute path, a missing entry and a null source all have
    // to end in a failed load that names the path, not in a callback that never comes.
    const Case cases[] = {
        {folder, "sound/late_tone.mp3", true},     {*zip, "audio/late_tone.mp3", true},
        {folder, "../sound/late_tone.mp3", false}, {folder, "/etc/passwd", false},
        {*zip, "audio/missing.mp3", false},        {nullptr, "sound/late_tone.mp3", false},
    };
    Platform p;
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Fresh for each case, so a callback that never ran shows up: an unfilled result has no
        // path in its error.
        SoundLoad got;
        SoundLoader::load_async(p.scheduler(), c.source, c.path, [&](SoundLoad r) { got = std::move(r); });
        p.step();
        EXPECT_EQ(got.ok(), c.ok) << got.error;
        if (got.ok()) {
            EXPECT_EQ(got.sound->name(), c.path);
            EXPECT_EQ(got.sound->frames(), 6615);
        } else {
            EXPECT_NE(got.error.find(c.path), std::string::npos) << got.error;
        }
    }
}
