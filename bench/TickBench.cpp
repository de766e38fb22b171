// One tick of the player on story_1 at rest (its narration over, the sun turning, the
// creatures looping), the whole book as the player runs it (toolbar and menus included), and
// the screen renderer taking the damage between ticks as the window does (not timed). The
// tick's own work only: input, clips, listeners, tweens, timers and completions. The counters
// give the heap allocations a tick makes (operator new, so the C libraries' own are not
// counted) and the size of the display tree the tick walks.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <vector>

#include "Scratch.hpp"
#include "StartedBook.hpp"
#include "book/navigation/PageTypeRegistry.hpp"
#include "book/shell/BookPageTypes.hpp"
#include "book/shell/Main.hpp"
#include "platform/Platform.hpp"
#include "platform/display/Clip.hpp"
#include "platform/display/Stage.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/ScreenRenderer.hpp"

using namespace llyfr;
using namespace llyfr::book;
using llyfr::bench::Scratch;

// [SECTION] counting allocations

namespace {
std::atomic<long long> allocations{0};
}  // namespace

// GCC takes free() in a replaced operator delete for a mismatch with new.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
#pragma GCC diagnostic pop

// [SECTION] the book on story_1

namespace {

const std::string SAMPLE = llyfr::bench::sample_book();

// The sample book started on story_1.
struct Started : llyfr::bench::StartedBook {
    explicit Started(const Scratch& s) : StartedBook(s, "swf/story/story_1") {}
};

void count_tree(const DisplayObject& o, int& objects, int& clips) {
    ++objects;
    if (dynamic_cast<const Clip*>(&o)) ++clips;
    if (auto* c = o.as_container())
        for (auto& k : c->children()) count_tree(*k, objects, clips);
}

}  // namespace

// range(0): 0 for a tick straight after the last frame; 1 for one after the caches have
// been emptied, as the player finds them after sleeping 30 ms on a busy machine.
static void BM_Story1IdleTick(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    std::vector<unsigned char> evict(cold ? 64 << 20 : 0);
    if (!std::filesystem::exists(SAMPLE + "/library.llb"))
        return state.SkipWithError("the sample book is not built");
    Log::set_stderr_enabled(false);
    Scratch s;
    Started book(s);
    if (!book.shown) return state.SkipWithError("story_1 was not shown");
    book.platform.run_for(20);  // past the first block's narration and its marks
    Image screen(Stage::DESIGN_WIDTH, Stage::DESIGN_HEIGHT);
    ScreenRenderer renderer(book.platform.stage());
    renderer.render(PixelTarget::of(screen), Matrix{});
    long long allocated = 0;
    for (auto _ : state) {
        long long before = allocations.load(std::memory_order_relaxed);
        auto t0 = std::chrono::steady_clock::now();
        book.platform.step();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        allocated += allocations.load(std::memory_order_relaxed) - before;
        renderer.render(PixelTarget::of(screen), Matrix{});
        for (size_t i = 0; i < evict.size(); i += 64) evict[i] = static_cast<unsigned char>(evict[i] + 1);
        benchmark::DoNotOptimize(evict.data());
    }
    int objects = 0, clips = 0;
    count_tree(book.platform.stage(), objects, clips);
    state.counters["allocs_a_tick"] = double(allocated) / double(std::max<int64_t>(1, state.iterations()));
    state.counters["objects"] = objects;
    state.counters["clips"] = clips;
}
BENCHMARK(BM_Story1IdleTick)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000)
    ->UseManualTime();
