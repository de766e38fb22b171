// One tick of a busy page (clips and tweens) and the cost of finding a tap's target.

#include <benchmark/benchmark.h>

#include "platform/Platform.hpp"
#include "platform/display/Clip.hpp"
#include "platform/display/Shape.hpp"

using namespace llyfr;

namespace {

std::shared_ptr<Shape> square(double size) {
    auto s = std::make_shared<Shape>();
    s->begin_fill(Color::rgb(0x88AA33));
    s->draw_rect(0, 0, size, size);
    s->end_fill();
    return s;
}

}  // namespace

// 2,000 playing clips three levels deep (20 x 10 x 10) and 1,000 running tweens.
static void BM_TickBusyPage(benchmark::State& state) {
    Platform p;
    std::vector<std::shared_ptr<Clip>> all;
    for (int i = 0; i < 20; ++i) {
        auto a = std::make_shared<Clip>(48);
        p.stage().add_child(a);
        all.push_back(a);
        for (int j = 0; j < 10; ++j) {
            auto b = std::make_shared<Clip>(24);
            a->add_child(b);
            all.push_back(b);
            for (int k = 0; k < 9; ++k) {
                auto c = std::make_shared<Clip>(12);
                c->set_frame_action(6, [](Clip&) {});
                b->add_child(c);
                all.push_back(c);
            }
        }
    }
    // Tweens that never finish during the run, each on its own clip.
    for (int i = 0; i < 1000; ++i)
        p.tweens().to(all[static_cast<size_t>(i)], 1e6, {.x = 500, .alpha = 0.5, .ease = Ease::Linear});
    p.step();
    for (auto _ : state) p.step();
    state.counters["clips"] = static_cast<double>(all.size());
}
BENCHMARK(BM_TickBusyPage)->Unit(benchmark::kMicrosecond);

// A tap whose target lies under 500 other objects (each tested and missed first).
static void BM_HitTestThrough500(benchmark::State& state) {
    Platform p;
    auto target = std::make_shared<Clip>();
    target->add_child(square(50));
    target->set_position(900, 700);
    p.stage().add_child(target);
    for (int i = 0; i < 500; ++i) {
        auto c = std::make_shared<Clip>();
        auto s = square(30);
        c->add_child(s);
        c->set_position((i % 25) * 34.0, (i / 25) * 34.0);
        c->set_rotation(i % 7);
        p.stage().add_child(c);
    }
    for (auto _ : state) benchmark::DoNotOptimize(p.input().object_under({920, 720}));
}
BENCHMARK(BM_HitTestThrough500)->Unit(benchmark::kMicrosecond);
