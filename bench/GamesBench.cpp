// The game pages of the built sample book, headless on one core:
// - a drag tick of puzzle_1 with the screen drawn: the pointer moves, the tick runs (the drag
//   follows it) and the whole screen is rendered. Goal: under 6 ms.
// - a spot-the-difference page's init on game_1: texts, the bundle put on, every difference
//   armed, the prompt started (making the page on its symbol and its cleanUp are left out of the
//   timing). Goal: under 5 ms.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

#include "book/activities/ShapePage.hpp"
#include "book/activities/SpotTheDifPage.hpp"
#include "book/navigation/PageTypeRegistry.hpp"
#include "book/shell/BookPageTypes.hpp"
#include "platform/Platform.hpp"
#include "platform/bundle/BundleLoader.hpp"
#include "platform/bundle/LoadedBundle.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/Renderer.hpp"

using namespace llyfr;
using namespace llyfr::book;

namespace {

const std::string SAMPLE = std::string(LLYFR_BIN_DIR) + "/../books/sample";

// The sample book's library, and one game page's bundle and description, loaded as the player
// loads them.
struct Game {
    Platform platform;
    PageTypeRegistry types;
    std::shared_ptr<BundleLoader> library, page_bundle;
    std::shared_ptr<const PageDescription> description;
    XmlDocument language;

    static PlatformConfig config() {
        PlatformConfig c;
        c.book_dir = SAMPLE;
        return c;
    }
    std::shared_ptr<BundleLoader> load(const std::string& name) {
        auto loader = std::make_shared<BundleLoader>(platform);
        auto bytes = platform.book_files().read(name);
        if (!bytes) return nullptr;
        loader->load_bytes(std::make_shared<const Bytes>(std::move(*bytes)), name);
        while (loader->loading()) platform.step();
        return loader->bundle() ? loader : nullptr;
    }
    XmlDocument xml(const std::string& path) {
        auto bytes = platform.book_files().read(path);
        return bytes ? XmlDocument::parse(as_text(*bytes), path).value_or({}) : XmlDocument();
    }
    explicit Game(const std::string& page) : platform(config()) {
        add_book_page_types(types);
        library = load("library.llb");
        page_bundle = load(page + ".llb");
        auto text = platform.book_files().read(page + "_cy.xml");
        if (text)
            description =
                std::make_shared<const PageDescription>(PageDescription::parse(as_text(*text), page));
        language = xml("xml/language_cy.xml");
    }
    bool ready() const { return library && page_bundle && description; }
    // A new page of `type` on the stage, not started yet.
    std::shared_ptr<ActivityPage> make(const char* type) {
        auto page = std::dynamic_pointer_cast<ActivityPage>(types.create(type, platform));
        platform.stage().add_child(page);
        return page;
    }
    // Starts it on the bundle's root, as the loader does.
    void start(ActivityPage& page) {
        PageContext ctx;
        ctx.asset_swf = page_bundle->bundle()->root();
        ctx.page_xml = description;
        ctx.language = "cy";
        ctx.langXML = language;
        page.init(ctx);
    }
};

}  // namespace

static void BM_PuzzleDragTickDrawn(benchmark::State& state) {
    Log::set_stderr_enabled(false);
    if (!std::ifstream(SAMPLE + "/swf/games/puzzle_1.llb"))
        return state.SkipWithError("the sample book is not built");
    Game g("swf/games/puzzle_1");
    if (!g.ready()) return state.SkipWithError("the puzzle did not load");
    auto page = g.make(ShapePage::TYPE);
    g.start(*page);
    g.platform.step();
    // The bone, picked up where it lies.
    Point at{830, 190};
    g.platform.input().move(at);
    g.platform.input().press(at);
    g.platform.step();
    if (!static_cast<ShapePage&>(*page).dragging()) return state.SkipWithError("the drag did not start");
    Image screen(Stage::DESIGN_WIDTH, Stage::DESIGN_HEIGHT);
    int i = 0;
    for (auto _ : state) {
        // To and fro across the right half, away from the outlines.
        double x = 700 + (i++ % 40) * 6;
        g.platform.input().move({x, 200 + (i % 7) * 20.0});
        g.platform.step();
        Renderer::render_screen(g.platform.stage(), screen, Color::white());
        benchmark::DoNotOptimize(screen.pixel(0, 0));
    }
}
BENCHMARK(BM_PuzzleDragTickDrawn)->Unit(benchmark::kMillisecond);

static void BM_SpotPageInit(benchmark::State& state) {
    Log::set_stderr_enabled(false);
    if (!std::ifstream(SAMPLE + "/swf/games/game_1.llb"))
        return state.SkipWithError("the sample book is not built");
    Game g("swf/games/game_1");
    if (!g.ready()) return state.SkipWithError("the game did not load");
    for (auto _ : state) {
        state.PauseTiming();
        auto page = g.make(SpotTheDifPage::TYPE);
        state.ResumeTiming();
        g.start(*page);
        state.PauseTiming();
        if (static_cast<SpotTheDifPage&>(*page).difference_count() != 5)
            return state.SkipWithError("not armed");
        page->cleanUp();
        page->remove_from_parent();
        page.reset();
        g.platform.step();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SpotPageInit)->Unit(benchmark::kMillisecond);
