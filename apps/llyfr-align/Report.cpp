/*
 * Draws an alignment as one picture and saves it as a PNG. Everything horizontal goes through
 * x_of, which maps milliseconds to pixels, so the shading, waveform, word lines, bars and time
 * scale stay in step; the vertical bands are fixed by the constants. Shapes and labels are
 * gathered under one root, and nothing is rendered until all of them are in place.
 */
#include "Report.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/display/Container.hpp"
#include "platform/display/Image.hpp"
#include "platform/display/Shape.hpp"
#include "platform/render/Png.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/text/TextField.hpp"

namespace llyfr::align {

namespace {

// Pixels from the top, chosen so the bands do not collide: three label rows of 22 from 250 end at
// 316, the bars run from 330 to 380, and the scale starts at 392. Moving one means checking its
// neighbours.
constexpr double LEFT = 40, RIGHT = 40;
constexpr double WAVE_TOP = 70, WAVE_HEIGHT = 170;
constexpr double LABELS_TOP = 250, LABEL_ROW = 22;
constexpr double BARS_TOP = 330, BARS_HEIGHT = 50;
constexpr double SCALE_TOP = 392;
constexpr int HEIGHT = 430;

// The limits are exclusive: a confidence of exactly 0.8 is already green.
Color colour_of(double confidence) {
    if (confidence < DOUBTFUL) return Color::rgb(0xD62828);
    if (confidence < 0.8) return Color::rgb(0xE09F1F);
    return Color::rgb(0x2A9D4B);
}

std::shared_ptr<TextField> label(const std::string& text, double x, double y, double size, Color colour,
                                 bool bold = false) {
    auto t = std::make_shared<TextField>();
    t->set_font("Andika", size);
    t->set_bold(bold);
    t->set_text_color(colour);
    t->set_word_wrap(false);
    t->set_text(text);
    // The width is measured from the text, so font, weight and text must be set before this.
    t->set_size(std::max(8.0, t->text_width() + 8), size * 1.6);
    t->set_position(x, y);
    return t;
}

// A word's text may carry line breaks or tabs, which would spread its label over several lines.
std::string one_line(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return s;
}

}  // namespace

std::string write_report(const ReportPage& page, const std::string& path) {
    const Mono& rec = *page.recording;
    const auto& words = *page.words;
    const Alignment& a = *page.alignment;
    // The minimum keeps x_of from dividing by zero when the recording has no length.
    const double seconds = std::max(0.1, rec.length_ms() / 1000.0);
    // About 2 px a 10 ms frame, within what an image may be.
    const int width = int(std::clamp(seconds * 200 + LEFT + RIGHT, 1000.0, double(Image::MAX_SIDE)));
    // The scale follows the clamped width: 10 s gives 2080 px and 200 px a second, while 3 s would
    // need only 680 px, gets 1000, and so has 920 / 3, about 307 px a second.
    const double span = width - LEFT - RIGHT;
    auto x_of = [&](double ms) { return LEFT + span * ms / (seconds * 1000); };

    Container root;
    auto shape = std::make_shared<Shape>();
    Shape& g = *shape;
    root.add_child(shape);

    // What the alignment left out at the ends, shaded.
    g.no_line();
    g.begin_fill(Color::rgb(0xEEEEEE));
    g.draw_rect(LEFT, WAVE_TOP, x_of(a.speech.begin_ms) - LEFT, WAVE_HEIGHT);
    g.draw_rect(x_of(a.speech.end_ms), WAVE_TOP, width - RIGHT - x_of(a.speech.end_ms), WAVE_HEIGHT);
    g.end_fill();
    g.begin_fill(Color::rgb(0xD62828, 0.18));
    for (const Span& u : a.unmatched)
        g.draw_rect(x_of(u.begin_ms), WAVE_TOP, x_of(u.end_ms) - x_of(u.begin_ms), WAVE_HEIGHT);
    g.end_fill();

    // The waveform: the lowest and highest sample under each pixel.
    double peak = 1e-6;
    // Heights are relative to the loudest sample, so a quiet recording fills the band too; the
    // tiny starting value avoids a division by zero in silence.
    for (float v : rec.samples) peak = std::max(peak, double(std::abs(v)));
    const double mid = WAVE_TOP + WAVE_HEIGHT / 2;
    g.begin_fill(Color::rgb(0x3D5A80));
    const size_t total = rec.samples.size();
    for (int px = 0; px < int(span); ++px) {
        size_t from = size_t(double(px) / span * double(total));
        // At least one sample a pixel, for recordings with fewer samples than pixels. With 160000
        // samples over 2000 px, each column covers 80.
        size_t to = std::max(from + 1, size_t(double(px + 1) / span * double(total)));
        // Starting both at 0 makes every column touch the middle line.
        float lo = 0, hi = 0;
        for (size_t i = from; i < to && i < total; ++i)
            lo = std::min(lo, rec.samples[i]), hi = std::max(hi, rec.samples[i]);
        // y grows downwards, so the highest sample gives the top edge.
        double top = mid - hi / peak * WAVE_HEIGHT / 2, bottom = mid - lo / peak * WAVE_HEIGHT / 2;
        g.draw_rect(LEFT + px, top, 1, std::max(1.0, bottom - top));
    }
    g.end_fill();

    // Each word: a line at its time, its text on one of three rows, and its confidence.
    for (size_t k = 0; k < words.size() && k < a.times.size(); ++k) {
        const double x = x_of(a.times[k]);
        const Color c = colour_of(a.confidence[k]);
        // Neighbouring words take different rows, which leaves each label the room of about three
        // words.
        const double row = LABELS_TOP + double(k % 3) * LABEL_ROW;
        g.line_style(a.doubtful[k] ? 2.0 : 1.0, c, LineCap::Butt);
        g.move_to(x, WAVE_TOP - 6);
        g.line_to(x, row + 4);
        g.no_line();
        // A bar lasts until the next word starts, and the last one until the alignment's end.
        const double next = k + 1 < a.times.size() ? x_of(a.times[k + 1]) : x_of(a.end_ms);
        // Two pixels are left between bars, and a word with no time of its own still gets a bar
        // two pixels wide.
        const double bar = std::max(2.0, next - x - 2);
        g.begin_fill(Color::rgb(0xE6E6E6));
        g.draw_rect(x, BARS_TOP, bar, BARS_HEIGHT);
        g.end_fill();
        g.begin_fill(c);
        // The coloured part grows from the bottom: a confidence of 0.6 fills 30 of the 50 px, from
        // y 350 to 380.
        const double h = BARS_HEIGHT * std::clamp(a.confidence[k], 0.0, 1.0);
        g.draw_rect(x, BARS_TOP + BARS_HEIGHT - h, bar, h);
        g.end_fill();
        std::string text = one_line(words[k].text) + (a.doubtful[k] ? " ?" : "");
        root.add_child(label(text, x - 2, row, 13, c, a.doubtful[k]));
        char pct[16];
        std::snprintf(pct, sizeof pct, "%d", int(std::lround(a.confidence[k] * 100)));
        // The figure is left out where the bar is too narrow for it; doubtful words get theirs
        // above the bars in the next loop, whatever their width.
        if (bar >= 18 && !a.doubtful[k])
            root.add_child(label(pct, x, BARS_TOP + 2, 10, Color::rgb(0x222222)));
    }
    // Doubtful words framed in red over the bars, even when they had no time of their own.
    auto marks = std::make_shared<Shape>();
    marks->line_style(2, colour_of(0), LineCap::Butt);
    for (size_t k = 0; k < words.size() && k < a.times.size(); ++k) {
        if (!a.doubtful[k]) continue;
        const double x = x_of(a.times[k]);
        const double next = k + 1 < a.times.size() ? x_of(a.times[k + 1]) : x_of(a.end_ms);
        // The frame is at least 12 px wide, so it shows even where the bar itself is a sliver.
        marks->draw_rect(x, BARS_TOP, std::max(12.0, next - x - 2), BARS_HEIGHT);
        char pct[16];
        std::snprintf(pct, sizeof pct, "%d", int(std::lround(a.confidence[k] * 100)));
        root.add_child(label(pct, x, BARS_TOP - 16, 10, colour_of(0), true));
    }
    root.add_child(marks);
    for (const Span& u : a.unmatched)
        root.add_child(
            label("unmatched", x_of(u.begin_ms) + 2, WAVE_TOP + 2, 11, Color::rgb(0xD62828), true));

    // The time scale, every half second.
    g.line_style(1, Color::rgb(0x888888), LineCap::Butt);
    g.move_to(LEFT, SCALE_TOP);
    g.line_to(width - RIGHT, SCALE_TOP);
    // Recordings longer than 20 s get a tick only every whole second.
    const int step_ms = seconds > 20 ? 1000 : 500;
    for (int t = 0; t <= int(seconds * 1000); t += step_ms) {
        double x = x_of(t);
        g.move_to(x, SCALE_TOP);
        // Whole seconds get the longer tick and a label, half seconds the short tick alone.
        g.line_to(x, SCALE_TOP + (t % 1000 == 0 ? 8 : 4));
        if (t % 1000 == 0) {
            char s[16];
            std::snprintf(s, sizeof s, "%d s", t / 1000);
            root.add_child(label(s, x - 8, SCALE_TOP + 8, 11, Color::rgb(0x555555)));
        }
    }
    g.no_line();

    size_t doubtful = size_t(std::count(a.doubtful.begin(), a.doubtful.end(), true));
    char summary[160];
    std::snprintf(summary, sizeof summary, "%zu words, %zu doubtful, %zu unmatched; speech %.2f to %.2f s",
                  words.size(), doubtful, a.unmatched.size(), a.speech.begin_ms / 1000.0,
                  a.speech.end_ms / 1000.0);
    root.add_child(label(one_line(page.title), LEFT, 10, 16, Color::rgb(0x111111), true));
    root.add_child(label(summary, LEFT, 36, 12, Color::rgb(0x444444)));

    Image picture(width, HEIGHT, Color::white());
    Renderer::draw_into(picture, root);
    // An error's text is handed on as it is; the empty string below means success.
    if (auto written = write_png(picture, path); !written) return written.error();
    return {};
}

}  // namespace llyfr::align
