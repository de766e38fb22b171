// A page turn's own work: the snapshot of the page on show, its clean-up, the next bundle's
// load and the new page's creation, on the small test book, headless. An instant turn leaves
// out the tween's duration; a slide adds the snapshot's 30 ticks of motion (virtual time, so
// only their work counts). The memory check turns 1,000 pages and reports the growth of the
// resident set. The sample book's story pages, its bones page and seed clock game are turned to
// too (goal under 40 ms a turn).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "book/navigation/PageLoader.hpp"
#include "book/navigation/PageTypeRegistry.hpp"
#include "book/settings/AppContext.hpp"
#include "book/settings/GlobalVars.hpp"
#include "book/shell/BookPageTypes.hpp"
#include "platform/Platform.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/log/Log.hpp"

using namespace llyfr;
using namespace llyfr::book;

namespace {

const std::string BOOK = std::string(LLYFR_SOURCE_DIR) + "/tests/data/books/nav";
const std::string SAMPLE = std::string(LLYFR_BIN_DIR) + "/../books/sample";
const std::vector<std::string> PAGES = {"swf/story/page_1", "swf/story/page_2", "swf/story/page_3"};
const std::vector<std::string> STORY = {"swf/story/story_1", "swf/story/story_2", "swf/story/story_3"};

struct Book {
    Platform platform;
    PageTypeRegistry types;
    std::unique_ptr<GlobalVars> vars;
    std::shared_ptr<PageLoader> loader;
    std::vector<std::string> pages;
    size_t next = 0;

    static PlatformConfig config(const std::string& book) {
        PlatformConfig c;
        c.book_dir = book;
        return c;
    }
    XmlDocument xml(const std::string& path) {
        auto bytes = platform.book_files().read(path);
        return XmlDocument::parse(as_text(*bytes), path).value_or({});
    }
    explicit Book(const std::string& book = BOOK, std::vector<std::string> turn_through = PAGES)
        : platform(config(book)), pages(std::move(turn_through)) {
        add_book_page_types(types);
        vars = std::make_unique<GlobalVars>(platform);
        vars->init();
        loader = std::make_shared<PageLoader>(platform, types);
        platform.stage().add_child(loader);
        loader->setup_text(xml("xml/language_cy.xml"), "cy");
        loader->init(AppContext{xml("xml/settings.xml"), vars.get(), &platform.tracker()});
        turn("instant");
    }
    void turn(const char* transition) {
        loader->loadPage(pages[next++ % pages.size()], transition);
        while (loader->busy()) platform.step();
    }
};

long resident_kb() {
    std::ifstream in("/proc/self/statm");
    long size = 0, resident = 0;
    in >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

static void BM_PageTurnInstant(benchmark::State& state) {
    Log::set_stderr_enabled(false);
    Book b;
    for (auto _ : state) b.turn("instant");
}
BENCHMARK(BM_PageTurnInstant)->Unit(benchmark::kMillisecond);

static void BM_PageTurnSlide(benchmark::State& state) {
    Log::set_stderr_enabled(false);
    Book b;
    for (auto _ : state) b.turn("slide_right");
}
BENCHMARK(BM_PageTurnSlide)->Unit(benchmark::kMillisecond);

// The sample book's illustrated story pages, when the sample book is built.
static void BM_PageTurnSampleStory(benchmark::State& state) {
    Log::set_stderr_enabled(false);
    if (!std::ifstream(SAMPLE + "/xml/settings.xml")) {
        state.SkipWithError("the sample book is not built");
        return;
    }
    Book b(SAMPLE, STORY);
    for (auto _ : state) b.turn("slide_right");
}
BENCHMARK(BM_PageTurnSampleStory)->Unit(benchmark::kMillisecond);

// Turns to the bones page (its rooms and its three talking clips) and to the seed clock game
// (its 21 per-tick checks), from the end page and the bones page, as a reader reaches them.
static void BM_PageTurnToTheBonesAndClockPages(benchmark::State& state) {
    Log::set_stderr_enabled(false);
    if (!std::ifstream(SAMPLE + "/xml/settings.xml")) {
        state.SkipWithError("the sample book is not built");
        return;
    }
    const bool clock = state.range(0) == 1;
    // The page turned to first, then the page the reader comes from.
    Book b(SAMPLE, clock ? std::vector<std::string>{"swf/story/clock_game", "swf/story/bones"}
                         : std::vector<std::string>{"swf/story/bones", "swf/story/end"});
    for (auto _ : state) {
        // Back to where the reader comes from (not timed), then the turn itself.
        state.PauseTiming();
        b.turn("instant");
        state.ResumeTiming();
        b.turn(clock ? "fade_in" : "slide_right");
    }
    state.SetLabel(clock ? "to clock_game" : "to bones");
}
BENCHMARK(BM_PageTurnToTheBonesAndClockPages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_ThousandTurnsResidentGrowth(benchmark::State& state) {
    Log::set_stderr_enabled(false);
    for (auto _ : state) {
        Book b;
        for (int i = 0; i < 100; ++i) b.turn(i % 2 ? "slide_left" : "fade_in");
        b.platform.run_for(1);
        long before = resident_kb();
        for (int i = 0; i < 1000; ++i) b.turn(i % 2 ? "slide_left" : "fade_in");
        b.platform.run_for(1);
        state.counters["rss_growth_kb"] = static_cast<double>(resident_kb() - before);
    }
}
BENCHMARK(BM_ThousandTurnsResidentGrowth)->Unit(benchmark::kMillisecond)->Iterations(1);
