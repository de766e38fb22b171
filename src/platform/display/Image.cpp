/*
 * Stores pixels as premultiplied ARGB words, converts them to and from straight colours, and tells
 * the objects showing an image when it changes. Assignment, fill() and being moved from all end in
 * touch(), which raises the revision and marks each viewer, so viewers of an emptied image are
 * redrawn too.
 */
#include "platform/display/Image.hpp"

#include <algorithm>
#include <utility>

#include "platform/display/DisplayObject.hpp"

namespace llyfr {

Image::Image(int width, int height, Color fill_color)
    : _width(std::max(0, width)),
      _height(std::max(0, height)),
      _pixels(static_cast<size_t>(_width) * _height, premultiplied(fill_color)) {}

Image::Image(const Image& o)
    : _width(o._width), _height(o._height), _pixels(o._pixels), _revision(o._revision) {}

Image::Image(Image&& o) noexcept
    : _width(std::exchange(o._width, 0)),
      _height(std::exchange(o._height, 0)),
      _pixels(std::move(o._pixels)),
      _revision(o._revision) {
    o._pixels.clear();
    o.touch();
}

Image& Image::operator=(const Image& o) {
    if (this == &o) return *this;
    _width = o._width;
    _height = o._height;
    _pixels = o._pixels;
    // Counts on from this image's own revision; the other's number could be one a cache already
    // holds for the old pixels.
    touch();
    return *this;
}

Image& Image::operator=(Image&& o) noexcept {
    if (this == &o) return *this;
    _width = std::exchange(o._width, 0);
    _height = std::exchange(o._height, 0);
    _pixels = std::move(o._pixels);
    o._pixels.clear();
    o.touch();
    touch();
    return *this;
}

void Image::touch() {
    ++_revision;
    for (DisplayObject* v : _viewers) v->mark_changed();
}

void Image::remove_viewer(DisplayObject* o) {
    auto it = std::find(_viewers.begin(), _viewers.end(), o);
    if (it != _viewers.end()) _viewers.erase(it);
}

uint32_t Image::premultiplied(Color c) {
    double a = std::clamp(c.a, 0.0, 1.0);
    // Pure red at alpha 0.5 gives 127.5 + 0.5 = 128 for both red and alpha, so the word is
    // 0x80800000.
    auto ch = [&](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 1.0) * a * 255.0 + 0.5); };
    uint32_t aa = static_cast<uint32_t>(a * 255.0 + 0.5);
    return (aa << 24) | (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
}

Color Image::color_at(int x, int y) const {
    uint32_t p = pixel(x, y);
    double a = ((p >> 24) & 0xFF) / 255.0;
    if (a == 0) return Color::transparent();
    // A channel stored larger than its alpha would come out above 1, hence the cap.
    auto ch = [&](int shift) { return std::min(1.0, ((p >> shift) & 0xFF) / 255.0 / a); };
    return {ch(16), ch(8), ch(0), a};
}

void Image::fill(Color c) {
    std::fill(_pixels.begin(), _pixels.end(), premultiplied(c));
    touch();
}

}  // namespace llyfr
