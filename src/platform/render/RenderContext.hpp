#pragma once
// Internal to src/platform: what a display object's draw_content receives. Holds the Cairo
// context with the object's transform already set.

#include <cairo.h>

namespace llyfr {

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
