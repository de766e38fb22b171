// The page tester on the built sample book, headless: a reload of a story page from the tap on
// the reload button to the page shown again (both files read, the old page cleaned up, the new
// one made; goal under 100 ms), and one look of the watcher at a packed bundle and a
// description (goal under 20 us, at two looks a second).

#include <benchmark/benchmark.h>

#include <filesystem>

#include "book/navigation/PageTypeRegistry.hpp"
#include "book/shell/BookPageTypes.hpp"
#include "book/tester/Main.hpp"
#include "platform/Platform.hpp"
#include "platform/files/FileWatcher.hpp"
#include "platform/files/FolderSource.hpp"
#include "platform/log/Log.hpp"
#include "platform/system/FileChooser.hpp"

using namespace llyfr;
using namespace llyfr::book;

namespace {

const std::string SAMPLE = std::string(LLYFR_BIN_DIR) + "/../books/sample";
const std::string WINDOW = std::string(LLYFR_SOURCE_DIR) + "/apps/llyfr-tester/art/tester.llb";

struct Tester {
    Platform platform;
    PageTypeRegistry types;
    std::unique_ptr<tester::Main> main;

    static PlatformConfig config() {
        PlatformConfig c;
        c.book_dir = SAMPLE;
        return c;
    }
    Tester() : platform(config()) {
        add_book_page_types(types, PageMode::Tester);
        const std::string folder = SAMPLE + "/swf/story";
        platform.file_chooser().give_answer(tester::Main::BUNDLE_FILTER, folder + "/story_1.llb");
        platform.file_chooser().give_answer(tester::Main::XML_FILTER, folder + "/story_1_cy.xml");
        tester::MainOptions o;
        o.folder = "swf/story";
        o.folder_on_disk = folder;
        o.watch = false;
        o.window = std::make_shared<FolderSource>(WINDOW);
        main = std::make_unique<tester::Main>(platform, types, std::move(o));
        main->start();
        steps(5);
        for (Point p : {Point{260, 250}, Point{260, 380}, Point{512, 540}}) tap(p);
        while (main->loading() || !main->state().current_page) platform.step();
    }
    ~Tester() { main->shutdown(); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) platform.step();
    }
    void tap(Point p) {
        platform.input().move(p);
        platform.input().press(p);
        platform.step();
        platform.input().release(p);
        platform.step();
    }
};

}  // namespace

static void BM_TesterReloadOfAStoryPage(benchmark::State& state) {
    Log::set_stderr_enabled(false);
    if (!std::filesystem::exists(SAMPLE + "/swf/story/story_1.llb")) {
        state.SkipWithError("the sample book is not built");
        return;
    }
    Tester t;
    for (auto _ : state) {
        t.tap({984, 40});
        while (t.main->loading()) t.platform.step();
    }
}
BENCHMARK(BM_TesterReloadOfAStoryPage)->Unit(benchmark::kMillisecond);

static void BM_TesterWatcherLookAtTwoFiles(benchmark::State& state) {
    Platform platform;
    FileWatcher watcher(platform.scheduler(),
                        {SAMPLE + "/swf/story/story_1.llb", SAMPLE + "/swf/story/story_1_cy.xml"});
    watcher.start([] {});
    for (auto _ : state) benchmark::DoNotOptimize(watcher.poll());
}
BENCHMARK(BM_TesterWatcherLookAtTwoFiles)->Unit(benchmark::kMicrosecond);
