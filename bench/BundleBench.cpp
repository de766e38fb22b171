// Bundle loading and symbols created by name.
//   BM_LoadBundle: a 2 MB bundle of 50 symbols and 20 SVG pictures, from zip bytes to the
//     "complete" event (goal: under 30 ms on one core).
//   BM_LoadSampleStoryPage: the same for a page of the sample book, as artwork really is.
//   BM_CreateByName: a fresh instance of an exported symbol of three layers (goal: under 20 us).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/Platform.hpp"
#include "platform/bundle/BundleLoader.hpp"
#include "platform/bundle/BundlePacker.hpp"
#include "platform/bundle/SymbolSpace.hpp"
#include "platform/files/FolderSource.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/SvgDocument.hpp"

using namespace llyfr;

namespace {

// One SVG of about `bytes` bytes: many small filled paths, as drawn artwork has.
std::string svg_of(int index, size_t bytes) {
    // The index is the seed, so picture 3 comes out the same whenever this program runs while
    // pictures 3 and 4 differ from each other.
    std::mt19937 rng(static_cast<unsigned>(index));
    std::uniform_real_distribution<double> d(0, 400);
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"400\">\n";
    // The longest line has ten numbers of five characters ("400.0") and 42 other characters, 92 in
    // all, so it fits.
    char buf[256];
    // The size is tested before each append, so the text passes `bytes` by less than one path
    // line, plus the closing tag.
    while (s.size() < bytes) {
        std::snprintf(buf, sizeof buf,
                      "<path d=\"M%.1f %.1f C%.1f %.1f %.1f %.1f %.1f %.1f L%.1f %.1f Z\" fill=\"#%06x\"/>\n",
                      d(rng), d(rng), d(rng), d(rng), d(rng), d(rng), d(rng), d(rng), d(rng), d(rng),
                      static_cast<unsigned>(rng() & 0xFFFFFF));
        s += buf;
    }
    return s + "</svg>\n";
}

// The constructor writes a source folder, packs it and keeps the packed bytes in memory. The
// folder stays until the destructor runs because BM_ParseSvgs reads the unpacked pictures from it.
struct BenchBundle {
    std::filesystem::path dir;
    std::shared_ptr<const Bytes> zip;

    BenchBundle() {
        // The process id keeps two runs at the same time out of each other's folder.
        dir = std::filesystem::temp_directory_path() / ("llyfr-bench-bundle-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "src.llb/art");
        std::string leaves, symbols;
        for (int i = 0; i < 20; ++i) {
            // The stream is a temporary, closed at the end of the statement, so the picture is
            // fully on disk before pack_bundle reads it.
            std::ofstream(dir / ("src.llb/art/p" + std::to_string(i) + ".svg")) << svg_of(i, 100 * 1024);
            leaves += std::string(i ? "," : "") + "\"p" + std::to_string(i) + "\": {\"svg\": \"art/p" +
                      std::to_string(i) + ".svg\"}";
        }
        // The leading comma follows on from the twenty picture entries, which put a comma before
        // each entry but the first.
        leaves +=
            ",\"dot\": {\"shape\": [{\"circle\": [0, 0, 10], \"fill\": \"#ff8800\"}, {\"rect\": [0, 0, 30, "
            "5], \"stroke\": \"#000000\"}]}";
        // 48 symbols with a picture, a dot and a tween each; "Thing" and the root make 50.
        for (int i = 0; i < 48; ++i) {
            // With i % 20, p0 to p7 serve three of these symbols each (S0, S20 and S40 share p0)
            // and p8 to p19 serve two. Each entry ends in a comma because "Thing" and "Root"
            // follow.
            symbols += "\"S" + std::to_string(i) +
                       "\": {\"frames\": 40, \"labels\": [{\"name\": \"end\", \"frame\": 40}], \"stops\": "
                       "[40], \"layers\": [" +
                       "{\"keys\": [{\"frame\": 1, \"leaf\": \"p" + std::to_string(i % 20) +
                       "\", \"name\": \"art\"}]}," +
                       "{\"keys\": [{\"frame\": 1, \"leaf\": \"dot\", \"name\": \"dot\", \"tween\": true, "
                       "\"ease\": \"quad_out\"}, {\"frame\": 40, \"x\": 300, \"rotation\": 180}]}]},";
        }
        symbols +=
            "\"Thing\": {\"frames\": 10, \"layers\": [{\"keys\": [{\"frame\": 1, \"leaf\": \"p0\"}]}, "
            "{\"keys\": [{\"frame\": 1, \"leaf\": \"dot\", \"name\": \"a\"}]}, {\"keys\": [{\"frame\": 1, "
            "\"leaf\": \"dot\", \"name\": \"b\", \"x\": 40}]}]},";
        // The root places each of the 48 symbols on a layer of its own, 20 units apart, from x = 0
        // to x = 940.
        symbols += "\"Root\": {\"layers\": [";
        for (int i = 0; i < 48; ++i)
            symbols += std::string(i ? "," : "") + "{\"keys\": [{\"frame\": 1, \"symbol\": \"S" +
                       std::to_string(i) + "\", \"name\": \"s" + std::to_string(i) +
                       "\", \"x\": " + std::to_string(i * 20) + "}]}";
        symbols += "]}";
        std::ofstream(dir / "src.llb/bundle.json")
            << "{\"format\": 1, \"root\": \"Root\", \"exports\": [\"Thing\"], \"leaves\": {" << leaves
            << "}, \"symbols\": {" << symbols << "}}";
        auto report = pack_bundle((dir / "src.llb").string(), (dir / "out.llb").string());
        if (!report.ok()) std::fprintf(stderr, "bench bundle: %s\n", report.problems.front().c_str());
        auto bytes = read_whole_file((dir / "out.llb").string(), 64 << 20);
        // If the read fails, `zip` points to empty Bytes and is not null, so it can still be
        // dereferenced.
        zip = std::make_shared<const Bytes>(bytes ? std::move(*bytes) : Bytes{});
    }
    ~BenchBundle() {
        // The error_code overload reports a failed removal without throwing; an exception leaving
        // a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Built on the first call and shared by the benchmarks that use it. They call it before their
// timing loops, so writing and packing are not measured.
BenchBundle& bench_bundle() {
    static BenchBundle b;
    return b;
}

void BM_LoadBundle(benchmark::State& state) {
    Log::set_stderr_enabled(false);
    auto& b = bench_bundle();
    // The platform is made once, outside the timing, and serves every iteration; the loader is new
    // each time, so its construction and destruction are counted.
    Platform platform;
    for (auto _ : state) {
        BundleLoader loader(platform);
        bool done = false;
        // The listener is added before load_bytes, so the event cannot come before there is
        // something to set `done`.
        loader.add_event_listener(BundleLoader::COMPLETE, [&](Event&) { done = true; });
        loader.load_bytes(b.zip, "bench.llb");
        while (!done) platform.step();
        benchmark::DoNotOptimize(loader.bundle());
    }
    state.counters["MB"] = static_cast<double>(b.zip->size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LoadBundle)->Unit(benchmark::kMillisecond);

// A real page: the sample book's largest story page (18 SVG pictures, a few sounds).
void BM_LoadSampleStoryPage(benchmark::State& state) {
    Log::set_stderr_enabled(false);
    std::string path = std::string(LLYFR_BIN_DIR) + "/../books/sample/swf/story/story_2.llb";
    auto bytes = read_whole_file(path, 64 << 20);
    if (!bytes) {
        state.SkipWithError("the sample book is not built (cmake --build build --target sample-book)");
        return;
    }
    // The file is read once and its bytes moved into shared storage, so the iterations measure no
    // reading of this file from disk.
    auto zip = std::make_shared<const Bytes>(std::move(*bytes));
    Platform platform;
    for (auto _ : state) {
        BundleLoader loader(platform);
        bool done = false;
        loader.add_event_listener(BundleLoader::COMPLETE, [&](Event&) { done = true; });
        loader.load_bytes(zip, "story_2.llb");
        while (!done) platform.step();
        benchmark::DoNotOptimize(loader.bundle());
    }
    state.counters["KB"] = static_cast<double>(zip->size()) / 1024.0;
}
BENCHMARK(BM_LoadSampleStoryPage)->Unit(benchmark::kMillisecond);

// The share of the load that is SVG parsing (librsvg plus the safety scan).
void BM_ParseSvgs(benchmark::State& state) {
    Log::set_stderr_enabled(false);
    auto& b = bench_bundle();
    // Reading from the source folder, before the loop, keeps disk access and unzipping out of the
    // figure.
    FolderSource src((b.dir / "src.llb").string());
    std::vector<Bytes> files;
    for (int i = 0; i < 20; ++i) files.push_back(*src.read("art/p" + std::to_string(i) + ".svg"));
    // One iteration parses all twenty pictures, so its time can be set against one iteration of
    // BM_LoadBundle.
    for (auto _ : state)
        for (auto& f : files)
            benchmark::DoNotOptimize(
                SvgDocument::parse(std::span<const uint8_t>(f.data(), f.size()), "p.svg"));
}
BENCHMARK(BM_ParseSvgs)->Unit(benchmark::kMillisecond);

void BM_CreateByName(benchmark::State& state) {
    Log::set_stderr_enabled(false);
    auto& b = bench_bundle();
    Platform platform;
    // The load finishes before the timing starts, and the loader lives until the function ends, so
    // the loop measures only making instances.
    BundleLoader loader(platform);
    bool done = false;
    loader.add_event_listener(BundleLoader::COMPLETE, [&](Event&) { done = true; });
    loader.load_bytes(b.zip, "bench.llb");
    while (!done) platform.step();
    SymbolSpace& space = platform.symbols();
    for (auto _ : state) {
        // The clip goes out of scope at the end of each pass, so letting go of it is part of the
        // time too.
        auto clip = space.create("Thing");
        benchmark::DoNotOptimize(clip);
    }
}
BENCHMARK(BM_CreateByName)->Unit(benchmark::kMicrosecond);

}  // namespace
