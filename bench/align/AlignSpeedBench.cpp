// The time llyfr-align takes for a block of about 10 seconds, on one core: the reference read
// aloud by the synthesiser and the alignment itself (features, two warpings, onsets).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>

#include "Aligner.hpp"
#include "BlockText.hpp"
#include "StandIn.hpp"

using namespace llyfr;
using namespace llyfr::align;

namespace {

const char* TEN_SECONDS =
    "Mae gan Dorrik ddeg asgwrn. Mae e eisiau eu cuddio nhw i gyd! Mae e'n cuddio'r asgwrn cyntaf yn ei "
    "gwt, ac mae'r ieir yn clwcian.";

// Members initialise in declaration order, and that order matters: words is cut from plain, so
// plain must stay above it. The constructor body then uses all three to make the two signals.
struct Block {
    narrate::Speaker speaker;
    std::string plain = narrate::plain_text(TEN_SECONDS);
    std::vector<narrate::BlockWord> words = narrate::block_words(plain);
    narrate::Voice reference_voice;
    std::optional<Reference> reference;
    std::optional<StandIn> recording;

    Block() {
        reference_voice.name = "cy";
        narrate::Voice reader;
        reader.name = "cy+f2";
        reader.rate = 130;
        reader.pitch = 65;
        // Either synthesis may fail; its optional then stays empty, and both benchmarks test for
        // that before they start timing.
        auto r = synthesise_reference(speaker, plain, words, reference_voice);
        auto s = make_stand_in(speaker, plain, reader, 800, 800);
        if (r) reference = std::move(*r);
        if (s) recording = std::move(*s);
    }
};

// Built on the first call and shared by both benchmarks, so the set-up synthesis runs once and
// outside the timed loops.
Block& block() {
    static Block b;
    return b;
}

void BM_AlignTenSecondBlock(benchmark::State& state) {
    Block& b = block();
    if (!b.reference || !b.recording) return state.SkipWithError("no speech synthesiser");
    for (auto _ : state) {
        // Repeats the constructor's call with the same arguments, so each iteration pays for
        // synthesis as well as alignment. The kept b.reference serves here only for the check
        // above and the counter below.
        Result<Reference> ref = synthesise_reference(b.speaker, b.plain, b.words, b.reference_voice);
        Result<Alignment> a = align_recording(*ref, b.recording->signal);
        benchmark::DoNotOptimize(a);
    }
    // Set after the loop, so it adds nothing to the time; a signal of 10500 ms shows as 10.5.
    state.counters["recording_s"] = b.recording->signal.length_ms() / 1000.0;
    state.counters["reference_s"] = b.reference->signal.length_ms() / 1000.0;
}
BENCHMARK(BM_AlignTenSecondBlock)->Unit(benchmark::kMillisecond);

// The alignment alone, the reference made once.
void BM_AlignmentOnly(benchmark::State& state) {
    Block& b = block();
    if (!b.reference || !b.recording) return state.SkipWithError("no speech synthesiser");
    for (auto _ : state) {
        Result<Alignment> a = align_recording(*b.reference, b.recording->signal);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_AlignmentOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
