// The seed clock game's work per display tick while a seed is held, without rendering: the
// seed following the pointer, the drop-target test against every empty mound and the 20
// plant and watering checks (goal under 50 µs).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "book/custom/DorrikClock.hpp"
#include "book/description/PageDescription.hpp"
#include "book/navigation/PageContext.hpp"
#include "book/settings/GlobalVars.hpp"
#include "platform/Platform.hpp"
#include "platform/display/Clip.hpp"
#include "platform/log/Log.hpp"
#include "support/CentredBox.hpp"

using namespace llyfr;
using namespace llyfr::book;

namespace {

// A clip with a w x h box centred on its origin, or none when w is 0.
std::shared_ptr<Clip> clip(const std::string& name, int frames, double x, double y, double w, double h) {
    if (w > 0) return test::centred_box(name, x, y, w, h, frames);
    auto c = std::make_shared<Clip>(frames);
    c->set_name(name);
    c->set_position(x, y);
    return c;
}

// Ten mounds round a bed, each with its plant (three kind clips) and can, and ten seeds.
std::shared_ptr<Clip> clock_bundle() {
    auto root = std::make_shared<Clip>();
    auto scene = std::make_shared<Clip>();
    scene->set_name("scene");
    root->add_child(scene);
    for (int k = 1; k <= 10; ++k) {
        const double a = (-90 + (k - 1) * 36) * 3.14159265358979 / 180;
        auto m =
            clip("mound" + std::to_string(k), 3, 512 + 330 * std::cos(a), 372 + 205 * std::sin(a), 150, 50);
        auto plant = clip("seed", 37, 0, -28, 0, 0);
        for (const char* kind : Mound::KIND_CLIPS) plant->add_child(clip(kind, 10, 0, 0, 30, 30));
        m->add_child(plant);
        m->add_child(clip("water", 14, -70, -80, 0, 0));
        scene->add_child(m);
    }
    for (int k = 1; k <= 10; ++k)
        scene->add_child(clip("seed" + std::to_string(k), 1, 130 + (k - 1) * 84, 704, 56, 60));
    return root;
}

}  // namespace

static void BM_ClockTickWithASeedHeld(benchmark::State& state) {
    LogSinkScope quiet{[](std::string_view) {}};
    Log::set_stderr_enabled(false);
    Platform platform;
    GlobalVars vars(platform);
    vars.init();
    auto page = std::make_shared<DorrikClock>(platform);
    platform.stage().add_child(page);
    PageContext ctx;
    ctx.asset_swf = clock_bundle();
    ctx.page_xml = std::make_shared<const PageDescription>();
    ctx.global_vars = &vars;
    page->init(ctx);
    platform.step();
    platform.input().move({130, 704});
    platform.input().press({130, 704});
    platform.step();
    if (!page->state().clickedSeed) {
        state.SkipWithError("the seed was not picked up");
        return;
    }
    // Round the bed and back, over the mounds.
    int i = 0;
    for (auto _ : state) {
        const double a = (i++ % 120) * 3.0 * 3.14159265358979 / 180;
        platform.input().move({512 + 330 * std::cos(a), 372 + 205 * std::sin(a)});
        platform.step();
    }
    page->cleanUp();
}
BENCHMARK(BM_ClockTickWithASeedHeld)->Unit(benchmark::kMicrosecond);
