// One second of eight playing channels mixed by the null engine and written to a WAV file.
// Goal: under 5 ms a second of sound.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "platform/Platform.hpp"
#include "platform/audio/NullAudioEngine.hpp"
#include "platform/audio/WavWriter.hpp"

namespace {

llyfr::SoundPtr tone(int rate, int channels, double hz) {
    std::vector<int16_t> pcm(static_cast<size_t>(2 * rate * channels));
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] =
            static_cast<int16_t>(8000 * std::sin(2 * M_PI * hz * static_cast<double>(i / channels) / rate));
    return llyfr::Sound::decoded("tone", rate, channels, std::move(pcm));
}

// range(0): the sounds' sample rate (44100: copied as they are; 22050: resampled).
void BM_MixEightChannelsToWav(benchmark::State& state) {
    llyfr::Platform p;
    auto& engine = dynamic_cast<llyfr::NullAudioEngine&>(p.audio());
    const int rate = static_cast<int>(state.range(0));
    for (int i = 0; i < 8; ++i)
        engine.play(tone(rate, i % 2 + 1, 220.0 * (i + 1)),
                    {llyfr::AudioEngine::LOOP_FOREVER, 0.1, 0, "bench"});
    auto path = (std::filesystem::temp_directory_path() / ("llyfr-mix-" + std::to_string(getpid()) + ".wav"))
                    .string();
    auto made = llyfr::WavWriter::create(path, llyfr::NullAudioEngine::MIX_RATE);
    if (!made) return state.SkipWithError(made.error().c_str());
    auto& wav = *made;
    std::vector<float> buf;
    double t = 0;
    for (auto _ : state) {
        engine.mix(t, t + 1.0, buf);
        wav->write(buf);
        t += 1.0;
    }
    wav.reset();
    std::filesystem::remove(path);
}
BENCHMARK(BM_MixEightChannelsToWav)->Arg(44100)->Arg(22050)->Unit(benchmark::kMillisecond);

}  // namespace
