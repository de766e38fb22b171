#pragma once
// Internal to src/platform: what a display object's draw_content receives. Holds the Cairo
// context with the object's transform already set.

#include <cairo.h>

#include <cstdint>

namespace llyfr {

// What a drawing puts on every pixel of a screen rectangle that it hides whole (its pixels
// there are fully opaque, so whatever lay under them does not show). With `pixels`, a copy:
// target pixel (x + i, y + j) is the source's pixel (i, j), rows `stride` bytes apart, so
// the screen copies it and does not draw it. Without, the drawing gives the same pixels on
// anything (an opaque fill, which Cairo writes without reading): it is drawn as usual.
struct OpaqueCover {
    const uint32_t* pixels = nullptr;  // premultiplied ARGB, every one of alpha 255
    int stride = 0;
    int x = 0, y = 0;  // target pixel of the source's pixel (0, 0)
};

class RenderContext {
public:
    explicit RenderContext(cairo_t* cr, double device_scale = 1.0) : _cr(cr), _device_scale(device_scale) {}
    cairo_t* cairo() const { return _cr; }
    // Output pixels per design-space unit at the object being drawn (for caches of vector art).
    double device_scale() const { return _device_scale; }
    void set_device_scale(double s) { _device_scale = s; }
    // Drawing the screen for the screen renderer: vector pictures draw as it placed them
    // (DisplayObject::place_on_screen) rather than by how often they were drawn.
    bool screen() const { return _screen; }
    void set_screen(bool v) { _screen = v; }

private:
    cairo_t* _cr;
    double _device_scale;
    bool _screen = false;
};

}  // namespace llyfr
