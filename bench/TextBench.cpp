// Text layout: a page's block of about 40 words laid out and drawn, and the rectangles of all
// its characters (what word marking asks for).

#include <benchmark/benchmark.h>

#include "platform/display/Image.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/text/TextField.hpp"

using namespace llyfr;

namespace {

const char* BLOCK =
    "<p>Un tro, roedd <b>draig fach goch</b> yn byw mewn ogof ar ben y mynydd.</p>"
    "<p>Bob bore, byddai hi&apos;n hedfan dros y t\xC5\xB7 ac yn gweld yr \xC5\xB5yn bach yn "
    "chwarae yn y cae. <i>Helo!</i> meddai&apos;r ddraig, ac roedd pawb yn chwerthin gyda hi "
    "tan i&apos;r haul fachlud.</p>";

std::unique_ptr<TextField> block_field() {
    auto f = std::make_unique<TextField>();
    f->set_size(560, 220);
    f->set_font("", 26);
    f->set_word_wrap(true);
    f->set_multiline(true);
    return f;
}

void BM_LayOutAndDraw(benchmark::State& state) {
    auto f = block_field();
    Image target(560, 220);
    for (auto _ : state) {
        f->set_html_text(BLOCK);  // a new text: the layout is made again
        Renderer::draw_into(target, *f);
    }
}
BENCHMARK(BM_LayOutAndDraw)->Unit(benchmark::kMicrosecond);

void BM_DrawOnly(benchmark::State& state) {
    auto f = block_field();
    f->set_html_text(BLOCK);
    Image target(560, 220);
    for (auto _ : state) Renderer::draw_into(target, *f);
}
BENCHMARK(BM_DrawOnly)->Unit(benchmark::kMicrosecond);

// Every character's rectangle of a freshly set block: layout and measurement included.
void BM_CharRectsOfABlock(benchmark::State& state) {
    auto f = block_field();
    for (auto _ : state) {
        f->set_html_text(BLOCK);
        double sum = 0;
        for (size_t i = 0; i < f->length(); ++i)
            if (auto r = f->char_boundaries(i)) sum += r->width;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CharRectsOfABlock)->Unit(benchmark::kMicrosecond);

// The rectangles of one word, as the narration asks for them at each word.
void BM_CharRectsOfAWord(benchmark::State& state) {
    auto f = block_field();
    f->set_html_text(BLOCK);
    for (auto _ : state) {
        double sum = 0;
        for (size_t i = 40; i < 46; ++i)
            if (auto r = f->char_boundaries(i)) sum += r->width;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CharRectsOfAWord)->Unit(benchmark::kMicrosecond);

}  // namespace
