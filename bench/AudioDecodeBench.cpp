// Decoding a minute of music: whole (what short sounds get) and opened for streaming (what
// long music gets). Goal for the whole decode of 60 s of 44.1 kHz stereo MP3: under 150 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/audio/SoundLoader.hpp"

namespace {

// Made once per run with sox and lame (both installed by scripts/setup).
const std::string& minute_mp3() {
    static const std::string path = [] {
        auto dir = std::filesystem::temp_directory_path();
        std::string wav = (dir / ("llyfr-bench-" + std::to_string(getpid()) + ".wav")).string();
        std::string mp3 = (dir / ("llyfr-bench-" + std::to_string(getpid()) + ".mp3")).string();
        std::string cmd = "sox -n -r 44100 -c 2 -b 16 '" + wav +
                          "' synth 60 sine 220-880 sine 330 vol 0.5 2>/dev/null"
                          " && lame --quiet -b 128 '" +
                          wav + "' '" + mp3 + "'";
        int rc = std::system(cmd.c_str());
        std::filesystem::remove(wav);
        return rc == 0 ? mp3 : std::string();
    }();
    return path;
}

void BM_DecodeMinuteOfMp3Whole(benchmark::State& state) {
    if (minute_mp3().empty()) return state.SkipWithError("sox or lame is missing");
    for (auto _ : state) {
        auto r = llyfr::SoundLoader::load_file(minute_mp3(), "", 1e9);
        if (!r.ok() || r.sound->frames() != 60 * 44100) return state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(r.sound->samples().data());
    }
}
BENCHMARK(BM_DecodeMinuteOfMp3Whole)->Unit(benchmark::kMillisecond);

void BM_OpenMinuteOfMp3ForStreaming(benchmark::State& state) {
    if (minute_mp3().empty()) return state.SkipWithError("sox or lame is missing");
    for (auto _ : state) {
        auto r = llyfr::SoundLoader::load_file(minute_mp3());
        if (!r.ok() || !r.sound->streamed()) return state.SkipWithError("open failed");
        benchmark::DoNotOptimize(r.sound.get());
    }
}
BENCHMARK(BM_OpenMinuteOfMp3ForStreaming)->Unit(benchmark::kMillisecond);

struct Cleanup {
    ~Cleanup() {
        std::error_code ec;
        if (!minute_mp3().empty()) std::filesystem::remove(minute_mp3(), ec);
    }
} cleanup;

}  // namespace
