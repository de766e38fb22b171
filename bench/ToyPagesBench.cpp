// The toy pages' work per display tick, without rendering: a ball page's tick (world step and
// graphic sync over 20 boxes; goal under 50 µs), bare world steps with 1, 10 and 100 dynamic
// circles over 20 boxes (100 under 1 ms), and a plate page's tick while a portion is carried
// (goal under 20 µs).

#include <benchmark/benchmark.h>

#include <memory>

#include "book/custom/BallBounce.hpp"
#include "book/custom/PlateVeg.hpp"
#include "book/description/PageDescription.hpp"
#include "book/navigation/PageContext.hpp"
#include "book/settings/GlobalVars.hpp"
#include "platform/Platform.hpp"
#include "platform/display/Clip.hpp"
#include "platform/display/Shape.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "support/CentredBox.hpp"

using namespace llyfr;
using namespace llyfr::book;

namespace {

using test::centred_box;

// A floor, two walls, a ceiling and 16 ledges: 20 boxes.
void add_room(Container& layer) {
    test::add_display_room(layer);
    for (int i = 0; i < 16; ++i)
        layer.add_child(
            centred_box("ledge_" + std::to_string(i), 80 + (i % 8) * 120, 250 + (i / 8) * 200, 60, 10));
}

struct PageBench {
    LogSinkScope quiet{[](std::string_view) {}};
    Platform platform;
    GlobalVars vars{platform};
    std::shared_ptr<Clip> root = std::make_shared<Clip>();
    std::shared_ptr<Clip> scene = std::make_shared<Clip>();
    std::shared_ptr<BasicPage> page;

    PageBench() {
        Log::set_stderr_enabled(false);
        vars.init();
        scene->set_name("scene");
        root->add_child(scene);
    }
    ~PageBench() {
        if (page) page->cleanUp();
        Log::set_stderr_enabled(true);
    }
    template <class T>
    T& start(const char* type) {
        auto p = std::make_shared<T>(platform);
        page = p;
        PageContext ctx;
        ctx.asset_swf = root;
        ctx.page_xml = std::make_shared<const PageDescription>(PageDescription::parse(
            "<settings><page type=\"" + std::string(type) + "\"/></settings>", "bench.xml"));
        ctx.language = "cy";
        ctx.global_vars = &vars;
        platform.stage().add_child(page);
        page->init(ctx);
        return *p;
    }
};

void BM_BallPageTick(benchmark::State& state) {
    PageBench b;
    auto layer = std::make_shared<Clip>();
    layer->set_name("physics_layer");
    add_room(*layer);
    b.scene->add_child(layer);
    b.scene->add_child(centred_box("ball_mc", 300, 100, 60, 60));
    auto& page = b.start<BallBounce>(BallBounce::TYPE);
    // Held by the finger, the ball never sleeps: every tick steps a waking world.
    b.platform.input().move({300, 100});
    b.platform.input().press({300, 100});
    b.platform.step();
    int k = 0;
    for (auto _ : state) {
        b.platform.input().move({300 + (k++ % 60) * 5.0, 200});
        b.platform.step();
    }
    benchmark::DoNotOptimize(page.steps_taken());
}
BENCHMARK(BM_BallPageTick)->Unit(benchmark::kMicrosecond);

// The circles fall onto the boxes and pile up; a world is used for its first two seconds
// only, while everything still moves (bodies at rest sleep and cost nearly nothing).
void make_world(PhysicsWorld& world, int circles) {
    auto fixed = [&](double x, double y, double w, double h) {
        BodyDef d;
        d.dynamic = false;
        d.position = {x / 30, y / 30};
        world.add_box(d, w / 60, h / 60);
    };
    fixed(512, 700, 1024, 40);
    fixed(-10, 384, 20, 768);
    fixed(1034, 384, 20, 768);
    fixed(512, -10, 1024, 20);
    for (int i = 0; i < 16; ++i) fixed(80 + (i % 8) * 120, 250 + (i / 8) * 200, 60, 10);
    for (int i = 0; i < circles; ++i) {
        BodyDef d;
        d.position = {(40 + (i * 97) % 940) / 30.0, (30 + (i / 10) * 22) / 30.0};
        d.restitution = 0.7;
        world.add_circle(d, 10 / 30.0);
    }
}

void BM_WorldStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto world = std::make_unique<PhysicsWorld>(Point{0, 15});
    make_world(*world, n);
    int steps = 0;
    for (auto _ : state) {
        if (++steps > 60) {
            state.PauseTiming();
            world = std::make_unique<PhysicsWorld>(Point{0, 15});
            make_world(*world, n);
            steps = 1;
            state.ResumeTiming();
        }
        world->step(1.0 / 30, 10, 10);
    }
    state.counters["bodies"] = static_cast<double>(world->body_count());
}
BENCHMARK(BM_WorldStep)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_PlateCarryTick(benchmark::State& state) {
    PageBench b;
    for (int v = 0; v < 4; ++v)
        b.scene->add_child(centred_box(PlateVeg::VEGETABLES[v].bowl, 150 + v * 200, 550, 120, 80, 5));
    for (int p = 0; p < 4; ++p) {
        auto plate = centred_box(PlateVeg::PLATES[p], 150 + p * 240, 250, 160, 160);
        for (int v = 0; v < 4; ++v)
            plate->add_child(centred_box(PlateVeg::VEGETABLES[v].on_plate, v * 20, 0, 20, 20));
        b.scene->add_child(plate);
    }
    for (int v = 0; v < 4; ++v)
        b.scene->add_child(centred_box(PlateVeg::VEGETABLES[v].portion, -200, -200, 50, 50));
    auto& page = b.start<PlateVeg>(PlateVeg::TYPE);
    b.platform.input().move({150, 550});
    b.platform.input().press({150, 550});
    b.platform.step();
    int k = 0;
    for (auto _ : state) {
        b.platform.input().move({150 + (k++ % 60) * 10.0, 400});
        b.platform.step();
    }
    if (!page.carrying()) state.SkipWithError("no portion was carried");
}
BENCHMARK(BM_PlateCarryTick)->Unit(benchmark::kMicrosecond);

}  // namespace
