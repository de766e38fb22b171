#pragma once
// The ball and plate pages on a bundle built in code: a scene covered by a background (so a
// press anywhere lands on the page), catalogued between two neighbours, with dragging on and
// the young-reader mode off, and the toys' sounds in the library.

#include <cmath>
#include <string>

#include "CustomPageFixture.hpp"
#include "platform/display/Shape.hpp"
#include "support/CentredBox.hpp"
#include "support/Traced.hpp"

namespace llyfr::test {

struct ToyPageFixture : CustomPageFixture {
    explicit ToyPageFixture(double fps = 30) : CustomPageFixture(fps) {
        vars.set_swipe_control(false);
        auto bg = std::make_shared<Shape>();
        bg->set_name("background");
        bg->begin_fill(Color::rgb(0xF0E0C0));
        bg->draw_rect(0, 0, 1024, 768);
        bg->end_fill();
        scene->add_child(bg);
    }
    void add_sound(const std::string& name, double ms = 300) {
        auto wav = silent_wav(ms);
        platform.sounds().add(
            name, SoundLoader::decode_bytes(name, std::vector<uint8_t>(wav.begin(), wav.end())).sound);
    }
    // The pointer goes from `from` to `to` in `ticks` equal moves, one a tick, pressed all along.
    void drag(Point from, Point to, int ticks) {
        for (int i = 1; i <= ticks; ++i) {
            const double k = static_cast<double>(i) / ticks;
            platform.input().move({from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k});
            step();
        }
    }
    void press(Point at) {
        platform.input().move(at);
        platform.input().press(at);
        step();
    }
    void release(Point at) {
        platform.input().release(at);
        step();
    }
    std::vector<nlohmann::json> traced(const std::string& kind) {
        return test::traced(platform.trace(), kind);
    }
};

}  // namespace llyfr::test
