// The cost of drawing one frame of a busy page: a full-screen picture, 30 vector clips on the
// move and three text fields of 40 words, into the 1024 x 768 design space on one core. The
// floor is one full-frame paint of a 1024 x 768 picture; the busy frame reports its ratio to it.
// Then the screen renderer: the busy page through it, and a sample-book page at rest painted
// from its damage.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "book/navigation/PageLoader.hpp"
#include "book/navigation/PageTypeRegistry.hpp"
#include "book/settings/AppContext.hpp"
#include "book/settings/GlobalVars.hpp"
#include "book/shell/BookPageTypes.hpp"
#include "platform/Platform.hpp"
#include "platform/display/Bitmap.hpp"
#include "platform/display/Container.hpp"
#include "platform/display/PackedImage.hpp"
#include "platform/display/Stage.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/render/ScreenRenderer.hpp"
#include "platform/render/SvgLeaf.hpp"
#include "platform/text/TextField.hpp"

using namespace llyfr;

namespace {

constexpr int W = Stage::DESIGN_WIDTH, H = Stage::DESIGN_HEIGHT;

// An opaque test picture: colour ramps across and down with a little noise on top. The seed is
// fixed, so each call gives the same pixels, and the floor and the busy page paint the same
// backdrop.
std::shared_ptr<Image> picture() {
    auto img = std::make_shared<Image>(W, H);
    uint32_t seed = 12345;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The noise is
            // taken from the high bits, as the low bits of such a generator repeat quickly.
            seed = seed * 1664525u + 1013904223u;
            uint32_t n = (seed >> 24) & 0x1F;
            // The noise is 0 to 31 and the ramps stop at 199, so red and green peak at 230 and
            // never wrap. At x = 512 with noise 10, red is 512 * 200 / 1024 + 10 = 110.
            uint32_t r = (x * 200 / W + n) & 0xFF, g = (y * 200 / H + n) & 0xFF, b = (120 + n) & 0xFF;
            img->set_pixel(x, y, 0xFF000000u | (r << 16) | (g << 8) | b);
        }
    img->touch();
    return img;
}

// A small character: gradient body, eyes, a mouth, a few strokes, about 15 elements.
std::shared_ptr<SvgDocument> creature(int i) {
    // Exactly room for "#rrggbb" and its terminator. For the indexes used, 0 to 9, each channel
    // stays between 51 and 239, so it prints as two digits: creature 1 gets 77, 149, 187, or
    // #4d95bb.
    char hue[8];
    std::snprintf(hue, sizeof hue, "#%02x%02x%02x", 60 + i * 17 % 180, 120 + i * 29 % 120,
                  200 - i * 13 % 150);
    // The raw strings need their own delimiter, because url(#g)" contains the pair that would end
    // a plain one. Starting from a std::string makes each + append, since two literals cannot be
    // added.
    std::string svg =
        std::string(R"s(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="120">)s") +
        R"s(<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">)s" +
        R"s(<stop offset="0" stop-color=")s" + hue +
        R"s("/><stop offset="1" stop-color="#223344"/></linearGradient></defs>)s" +
        R"s(<ellipse cx="60" cy="70" rx="45" ry="40" fill="url(#g)" stroke="#111" stroke-width="3"/>)s" +
        R"s(<circle cx="42" cy="55" r="12" fill="#fff"/><circle cx="78" cy="55" r="12" fill="#fff"/>)s" +
        R"s(<circle cx="45" cy="57" r="5" fill="#000"/><circle cx="75" cy="57" r="5" fill="#000"/>)s" +
        R"s(<path d="M40 85 Q60 100 80 85" fill="none" stroke="#300" stroke-width="4" stroke-linecap="round"/>)s" +
        R"s(<path d="M30 35 L20 10 L45 30 Z" fill=")s" + hue + R"s(" stroke="#111" stroke-width="2"/>)s" +
        R"s(<path d="M90 35 L100 10 L75 30 Z" fill=")s" + hue + R"s(" stroke="#111" stroke-width="2"/>)s" +
        R"s(<rect x="35" y="105" width="15" height="12" rx="4" fill="#553"/>)s" +
        R"s(<rect x="70" y="105" width="15" height="12" rx="4" fill="#553"/></svg>)s";
    return SvgDocument::parse(std::string_view(svg), "creature");
}

// Joins n words with single spaces, going round the pool of 20 from `offset`, which must not be
// negative. Forty words go round it twice.
std::string words(int n, int offset) {
    static const char* pool[] = {"Mae'r", "ci",     "bach",    "yn",   "rhedeg", "dros",  "y",
                                 "bryn",  "gwyrdd", "a'r",     "haul", "yn",     "gwenu", "ar",
                                 "bawb",  "sy'n",   "chwarae", "ger",  "yr",     "afon"};
    std::string s;
    for (int i = 0; i < n; ++i) {
        if (i) s += ' ';
        s += pool[(i + offset) % 20];
    }
    return s;
}

// The scene both busy benchmarks draw. The constructor does not place the clips, so advance() is
// called before each draw; `clips` keeps the containers at hand for it.
struct BusyPage {
    Stage stage;
    std::vector<std::shared_ptr<Container>> clips;
    int frame = 0;

    BusyPage() {
        stage.add_child(std::make_shared<Bitmap>(picture()));
        // Ten documents serve 30 clips, so clips 0, 10 and 20 show the same creature through
        // leaves of their own.
        std::vector<std::shared_ptr<SvgDocument>> docs;
        for (int i = 0; i < 10; ++i) docs.push_back(creature(i));
        for (int i = 0; i < 30; ++i) {
            auto clip = std::make_shared<Container>();
            clip->add_child(std::make_shared<SvgLeaf>(docs[i % 10]));
            // The remainder by 3 gives ten clips that only move, ten that also turn (see advance)
            // and ten that are enlarged. As 10 and 3 share no factor, each creature appears once
            // in each group.
            if (i % 3 == 2) clip->set_scale(1.3);
            stage.add_child(clip);
            clips.push_back(clip);
        }
        for (int i = 0; i < 3; ++i) {
            auto t = std::make_shared<TextField>();
            t->set_size(900, 110);
            t->set_font("", 26);
            t->set_word_wrap(true);
            // Offsets 0, 7 and 14 start the three fields at different words, so no two hold the
            // same text.
            t->set_text(words(40, i * 7));
            // The fields sit at y = 400, 520 and 640, each 110 high, which leaves gaps of 10 and
            // ends at 750, inside the 768 of the page.
            t->set_position(62, 400 + i * 120);
            stage.add_child(t);
        }
    }

    // Every clip moves each frame; a third of them also turn.
    void advance() {
        // Counted in frames and not in time, so the motion is the same on a slow machine as on a
        // fast one.
        ++frame;
        for (size_t i = 0; i < clips.size(); ++i) {
            double t = frame * 0.05 + i;
            // A grid of 10 columns and 3 rows, each clip circling its own cell, with i shifting
            // the phase. Clip 23 is in column 3, row 2, so it circles (325, 270) by up to 20
            // across and 15 down.
            clips[i]->set_position(40 + (i % 10) * 95 + 20 * std::sin(t),
                                   30 + (i / 10) * 120 + 15 * std::cos(t));
            // Three degrees a frame from a start that differs by clip, kept below 360: clip 4 at
            // frame 120 has 360 + 40, which becomes 40.
            if (i % 3 == 1) clips[i]->set_rotation(std::fmod(frame * 3.0 + i * 10, 360));
        }
    }
};

// The backdrop of the busy page alone, the least a full-screen page has to paint.
struct Floor {
    Stage stage;
    Floor() { stage.add_child(std::make_shared<Bitmap>(picture())); }
};

// The mean over n calls, not the median, so one slow call shifts it. n must be above zero.
double ms_per_frame(const std::function<void()>& f, int n) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / n;
}

}  // namespace

static void BM_FloorFullFramePaint(benchmark::State& state) {
    Floor floor;
    Image screen(W, H);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Renderer::draw_into(screen, floor.stage);
        // Makes the pixels count as used, so the compiler cannot drop the drawing as work without
        // a result.
        benchmark::DoNotOptimize(screen.data());
    }
    // The same mean as the benchmark's own time, given as a counter to stand beside the other
    // frame benchmarks. The lower limit of 1 avoids a division by zero.
    state.counters["ms_a_frame"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
        double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_FloorFullFramePaint)->Unit(benchmark::kMillisecond);

static void BM_BusyPageFrame(benchmark::State& state) {
    BusyPage page;
    Floor floor;
    Image screen(W, H);
    for (int i = 0; i < 5; ++i) {  // fonts loaded, pictures cached, as on a page shown a while
        page.advance();
        Renderer::render_screen(page.stage, screen, Color::white());
    }
    // The floor is measured here, in the same run and on the same target, so that the ratio does
    // not compare two runs under different loads. It comes before the clock starts and stays out
    // of the busy figure.
    double floor_ms = ms_per_frame([&] { Renderer::draw_into(screen, floor.stage); }, 50);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        page.advance();
        Renderer::render_screen(page.stage, screen, Color::white());
        benchmark::DoNotOptimize(screen.data());
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                double(std::max<int64_t>(1, state.iterations()));
    state.counters["ms_a_frame"] = ms;
    state.counters["floor_ms"] = floor_ms;
    // A busy frame of 12 ms over a floor of 4 ms gives 3.
    state.counters["ratio"] = ms / floor_ms;
}
BENCHMARK(BM_BusyPageFrame)->Unit(benchmark::kMillisecond);

// The same busy page in a window: everything moves every frame, so the screen renderer paints
// it whole, through its walk and its records.
static void BM_BusyPageScreenFrame(benchmark::State& state) {
    BusyPage page;
    Image screen(W, H);
    // One renderer for the whole run, because it carries its records from frame to frame; a new
    // one for each frame would measure first frames only.
    ScreenRenderer renderer(page.stage);
    // Untimed frames first, so that the first paint and its one-off loading do not count.
    for (int i = 0; i < 5; ++i) {
        page.advance();
        renderer.render(PixelTarget::of(screen), Matrix{});
    }
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        page.advance();
        renderer.render(PixelTarget::of(screen), Matrix{});
        benchmark::DoNotOptimize(screen.data());
    }
    state.counters["ms_a_frame"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
        double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_BusyPageScreenFrame)->Unit(benchmark::kMillisecond);

// [SECTION] the screen renderer

namespace {

const std::string SAMPLE = std::string(LLYFR_BIN_DIR) + "/../books/sample";

// A page of the sample book shown headless, as the player shows it.
struct ShownPage {
    // Declared first, so it is built before the members made from it and destroyed after them.
    Platform platform;
    book::PageTypeRegistry types;
    std::unique_ptr<book::GlobalVars> vars;
    std::shared_ptr<book::PageLoader> loader;

    static PlatformConfig config() {
        PlatformConfig c;
        c.book_dir = SAMPLE;
        return c;
    }
    // Text that does not parse gives an empty document instead of an error.
    XmlDocument xml(const std::string& path) {
        auto bytes = platform.book_files().read(path);
        return XmlDocument::parse(as_text(*bytes), path).value_or({});
    }
    // Returns with the page on show. The page types are registered and the variables set up before
    // the loader gets them, and the loader has its texts and settings before it is asked for a
    // page; the platform is then stepped until the loader is no longer busy.
    explicit ShownPage(const std::string& path) : platform(config()) {
        book::add_book_page_types(types);
        vars = std::make_unique<book::GlobalVars>(platform);
        vars->init();
        loader = std::make_shared<book::PageLoader>(platform, types);
        platform.stage().add_child(loader);
        loader->setup_text(xml("xml/language_cy.xml"), "cy");
        loader->init(book::AppContext{xml("xml/settings.xml"), vars.get(), &platform.tracker()});
        loader->loadPage(path, "instant");
        while (loader->busy()) platform.step();
    }
};

}  // namespace

// One frame of story_1 at rest (its narration over, its creatures looping), painted from its
// damage alone; and, beside it, the same frames painted whole. Medians of single frames.
static void BM_Story1IdleDamageFrame(benchmark::State& state) {
    Log::set_stderr_enabled(false);
    if (!std::ifstream(SAMPLE + "/xml/settings.xml")) {
        state.SkipWithError("the sample book is not built");
        return;
    }
    ShownPage page("swf/story/story_1");
    page.platform.run_for(20);  // past the first block's narration and its marks
    // Two targets, because painting from damage builds on what the last frame left in `screen`;
    // the whole paint must not write over it.
    Image screen(W, H), whole(W, H);
    ScreenRenderer renderer(page.platform.stage());
    // The first render has no earlier frame to build on, so it is done before the loop and kept
    // out of the medians.
    renderer.render(PixelTarget::of(screen), Matrix{});
    std::vector<double> damage_ms, whole_ms;
    long long pixels = 0, covered = 0;
    for (auto _ : state) {
        // The tick that moves the page on is not part of the drawing, so it is left out of the
        // benchmark's time.
        state.PauseTiming();
        page.platform.step();
        state.ResumeTiming();
        // A clock of its own for each frame, since the benchmark's timer gives only a total and a
        // median needs the single values.
        auto t0 = std::chrono::steady_clock::now();
        auto f = renderer.render(PixelTarget::of(screen), Matrix{});
        auto t1 = std::chrono::steady_clock::now();
        pixels += f.pixels;
        covered += f.covered;
        damage_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        // The comparison paint draws the same tick's stage, outside the benchmark's time, and is
        // timed by its own clock.
        state.PauseTiming();
        Renderer::ScreenOptions o;
        o.screen = true;
        auto t2 = std::chrono::steady_clock::now();
        Renderer::render_screen(page.platform.stage(), PixelTarget::of(whole), Color::white(), Matrix{}, o);
        whole_ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t2).count());
        state.ResumeTiming();
    }
    // Takes a copy, so sorting leaves the samples in order. For an even count it picks the upper
    // of the two middle values: of 300, the 151st smallest. No samples give 0.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["median_ms"] = median(damage_ms);
    state.counters["whole_median_ms"] = median(whole_ms);
    state.counters["pixels_a_frame"] = double(pixels) / double(std::max<int64_t>(1, state.iterations()));
    state.counters["covered_a_frame"] = double(covered) / double(std::max<int64_t>(1, state.iterations()));
}
// A fixed count, so that each run's medians cover the same 300 ticks of the page's loops.
BENCHMARK(BM_Story1IdleDamageFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

// [SECTION] packed pictures

namespace {

// story_2 as it shows on arrival, drawn whole: a page picture as a neighbour's preview holds it.
std::optional<Image> page_picture() {
    if (!std::ifstream(SAMPLE + "/xml/settings.xml")) return std::nullopt;
    ShownPage page("swf/story/story_2");
    // Returned by value, so the picture outlives the page and its platform, which are torn down
    // here before any packing is timed.
    return *Renderer::snapshot(page.platform.stage(), W, H);
}

// The picture, or nothing with the bench marked skipped.
std::optional<Image> page_picture_or_skip(benchmark::State& state) {
    Log::set_stderr_enabled(false);
    std::optional<Image> picture = page_picture();
    // Marking the skip does not leave the benchmark, so the caller must still test for an empty
    // result and return.
    if (!picture) state.SkipWithError("the sample book is not built");
    return picture;
}

}  // namespace

// Packing a preview once its picture is made, and unpacking it on the first frame of a drag.
static void BM_PackPagePicture(benchmark::State& state) {
    const std::optional<Image> picture = page_picture_or_skip(state);
    if (!picture) return;
    size_t bytes = 0;
    for (auto _ : state) {
        // The packed picture goes at the end of each pass, so releasing it is timed too.
        PackedImage p = PackedImage::pack(*picture);
        bytes = p.byte_size();
        benchmark::DoNotOptimize(p);
    }
    // Throughput counts unpacked bytes, 1024 * 768 * 4 = 3,145,728 a picture. The cast comes first
    // because an int product would overflow at 683 pictures.
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
    state.counters["packed_kb"] = double(bytes) / 1024;
    // Unpacked size over packed size, so higher is better: 3,072 KB packed into 300 KB gives
    // 10.24.
    state.counters["ratio"] = double(W * H * 4) / double(std::max<size_t>(1, bytes));
}
BENCHMARK(BM_PackPagePicture)->Unit(benchmark::kMillisecond);

static void BM_UnpackPagePicture(benchmark::State& state) {
    const std::optional<Image> picture = page_picture_or_skip(state);
    if (!picture) return;
    // Packed once, outside the loop, so only the unpacking is timed.
    const PackedImage packed = PackedImage::pack(*picture);
    for (auto _ : state) {
        // A new image on each pass, so its allocation is part of the figure.
        Image out = packed.unpack();
        benchmark::DoNotOptimize(out.data());
    }
    // Unpacked bytes again, so the rate can be set directly against that of packing.
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
}
BENCHMARK(BM_UnpackPagePicture)->Unit(benchmark::kMillisecond);
