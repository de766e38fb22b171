/*
 * Works out where the bar lies for the item's place, draws it and starts its fade. Each update
 * redraws the bar and restarts the fade, so it stays visible while the item moves.
 */
#include "book/ui/IOSScrollThumb.hpp"

#include <algorithm>

#include "platform/Platform.hpp"

namespace llyfr::book {

IOSScrollThumb::IOSScrollThumb(Platform& platform, bool vertical, double area_width, double area_height)
    : _platform(platform), _vertical(vertical), _area_width(area_width), _area_height(area_height) {
    set_name(vertical ? "thumb_v" : "thumb_h");
    set_mouse_enabled(false);
    set_alpha(0);
}

IOSScrollThumb::~IOSScrollThumb() { _fade.disconnect(); }

void IOSScrollThumb::update(double position, double zero, double item_size, double area_size) {
    const double usable = area_size - 2 * MARGIN;
    // An item of 500 in an area of 200 gives a bar of 200 * 0.4 = 80; halfway, at p = 0.5, it
    // starts at 2 + 98 - 40 = 60.
    const double full = std::max(MIN_LENGTH, area_size * (area_size / std::max(item_size, 1.0)));
    const double travel = item_size - area_size;
    const double p = travel > 0 ? (zero - position) / travel : 0;
    // Pulled 50 px past the start, a bar of 80 loses 35 and is 45 long.
    if (p < 0) {
        _length = std::max(SHRUNK_LENGTH, full - SHRINK * (position - zero));
        _start = MARGIN;
    } else if (p > 1) {
        _length = std::max(SHRUNK_LENGTH, full - SHRINK * ((zero - travel) - position));
        _start = MARGIN + usable - _length;
    } else {
        _length = full;
        _start = MARGIN + usable * p - _length * p;
    }
    draw();
    set_alpha(SHOWN_ALPHA);
    _fade.disconnect();
    // From 0.5 the thirteenth step reaches 0 and ends the timer.
    _fade = _platform.scheduler().add_timer(FADE_MS, 0, [this](int) {
        double a = alpha() - FADE_STEP;
        set_alpha(std::max(0.0, a));
        if (a <= 0) _fade.disconnect();
    });
}

void IOSScrollThumb::draw() {
    clear();
    begin_fill(Color::black());
    // Along the right edge or the bottom edge, 2 px in.
    if (_vertical)
        draw_rounded_rect(_area_width - MARGIN - THICKNESS, _start, THICKNESS, _length, THICKNESS / 2);
    else
        draw_rounded_rect(_start, _area_height - MARGIN - THICKNESS, _length, THICKNESS, THICKNESS / 2);
    end_fill();
}

}  // namespace llyfr::book
