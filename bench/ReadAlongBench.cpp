// A tap on a word of the built sample book's story page 1, headless: from the press to the
// word's part of the narration queued on its channel (the tick of the press, with its hit test,
// and the tick of the release, which finds the word again and starts the sound). The block's
// narration was opened when the block became current, so nothing is read up front here (goal: under
// 5 ms). `release_ms` is the release's tick alone.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "Scratch.hpp"
#include "book/navigation/PageLoader.hpp"
#include "book/navigation/PageTypeRegistry.hpp"
#include "book/page/BasicPage.hpp"
#include "book/shell/BookPageTypes.hpp"
#include "book/shell/Main.hpp"
#include "book/sound/VoiceOverControl.hpp"
#include "book/text/HighlightStamps.hpp"
#include "platform/Platform.hpp"
#include "platform/log/Log.hpp"
#include "platform/text/TextField.hpp"
#include "support/BookInProcess.hpp"

using namespace llyfr;
using namespace llyfr::book;
namespace fs = std::filesystem;
using llyfr::bench::Scratch;
using Wall = std::chrono::steady_clock;

namespace {

const std::string SAMPLE = std::string(LLYFR_BIN_DIR) + "/../books/sample";

}  // namespace

static void BM_WordTapToItsSoundQueued(benchmark::State& state) {
    if (!fs::exists(SAMPLE + "/library.llb")) return state.SkipWithError("the sample book is not built");
    Log::set_stderr_enabled(false);
    Scratch s;
    PlatformConfig c;
    c.book_dir = SAMPLE;
    c.data_dir = (s.dir / "data").string();
    Platform platform(c);
    test::BookInProcess book(platform, "swf/story/story_1");
    Main& main = book.main;
    platform.run_for(0.5);
    auto page = std::dynamic_pointer_cast<BasicPage>(main.state().page_control->state().current_page);
    if (!page) return state.SkipWithError("story page 1 did not start");
    PageSwipeControl& layer = *page->state().swipe_control;
    auto* tf = dynamic_cast<TextField*>(layer.state().swipe_1->child_by_name("bubble_txt"));
    auto span = word_span(word_boundaries(split_characters(tf->text())), 1);
    Rect box = *tf->char_boundaries(span->first);
    const Point word = tf->global_matrix().apply(Point{box.x + box.width / 2, box.y + box.height / 2});
    const VoiceOverControl& voice = *layer.state().sound_control;

    double release = 0;
    benchmark::IterationCount heard = 0;
    for (auto _ : state) {
        auto start = Wall::now();
        platform.input().move(word);
        platform.input().press(word);
        platform.step();
        auto released = Wall::now();
        platform.input().release(word);
        platform.step();
        auto end = Wall::now();
        heard += voice.word_channel().playing() ? 1 : 0;
        release += std::chrono::duration<double>(end - released).count();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["release_ms"] =
        benchmark::Counter(release * 1000 / static_cast<double>(state.iterations()));
    if (heard != state.iterations()) state.SkipWithError("a tap played no word");
    main.shutdown();
}
BENCHMARK(BM_WordTapToItsSoundQueued)->UseManualTime()->Unit(benchmark::kMillisecond);
