#pragma once
// A block of pixels: premultiplied ARGB in native 32-bit words (the layout Cairo draws into),
// rows packed without padding. A value type: copying copies the pixels (not the list of
// objects showing them).

#include <cstdint>
#include <vector>

#include "platform/core/Geometry.hpp"
#include "platform/core/SystemBlocks.hpp"

namespace llyfr {

class DisplayObject;

class Image {
public:
    // Images larger than this on a side are refused when decoded from data (files, bundles,
    // downloads): a guard against decompression bombs.
    static constexpr int MAX_SIDE = 4096;

    Image() = default;
    Image(int width, int height, Color fill = Color::transparent());
    Image(const Image& o);
    Image(Image&& o) noexcept;
    // The pixels change; whoever shows this image keeps showing it.
    Image& operator=(const Image& o);
    Image& operator=(Image&& o) noexcept;
    ~Image() = default;

    int width() const { return _width; }
    int height() const { return _height; }
    bool empty() const { return _width <= 0 || _height <= 0; }
    int stride() const { return _width * 4; }
    uint32_t* data() { return _pixels.data(); }
    const uint32_t* data() const { return _pixels.data(); }

    uint32_t pixel(int x, int y) const { return _pixels[static_cast<size_t>(y) * _width + x]; }
    void set_pixel(int x, int y, uint32_t argb) { _pixels[static_cast<size_t>(y) * _width + x] = argb; }
    // Straight colour of one pixel (premultiplication undone).
    Color color_at(int x, int y) const;
    void fill(Color c);
    // Bumped whenever the pixels change through this class; renderers use it to refresh caches.
    // Whoever writes pixels through data() or set_pixel() calls touch() afterwards, so that
    // the objects showing the image are drawn again.
    uint64_t revision() const { return _revision; }
    void touch();

    // The display objects showing this image (bitmaps register themselves). Main thread only.
    void add_viewer(DisplayObject* o) { _viewers.push_back(o); }
    void remove_viewer(DisplayObject* o);

    static uint32_t premultiplied(Color c);

    bool operator==(const Image& o) const {
        return _width == o._width && _height == o._height && _pixels == o._pixels;
    }

private:
    int _width = 0;
    int _height = 0;
    // Taken from the system when large, so that a picture let go frees its memory.
    std::vector<uint32_t, SystemBlockAllocator<uint32_t>> _pixels;
    uint64_t _revision = 0;
    std::vector<DisplayObject*> _viewers;
};

}  // namespace llyfr
