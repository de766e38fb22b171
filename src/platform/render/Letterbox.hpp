#pragma once
// Where the design space goes in a window: scaled to fit, centred, bars on the two free
// sides. Output sizes are device pixels (more than window units on HiDPI screens).

#include "platform/core/Geometry.hpp"

namespace llyfr {

struct Letterbox {
    int design_width = 0, design_height = 0;
    // The design space's rectangle in output pixels (whole pixels, centred).
    int x = 0, y = 0, width = 0, height = 0;

    static Letterbox fit(int design_width, int design_height, int output_width, int output_height);

    // Output pixels per design unit along each axis (equal but for rounding).
    double scale_x() const { return design_width > 0 ? double(width) / design_width : 0; }
    double scale_y() const { return design_height > 0 ? double(height) / design_height : 0; }
    // An output pixel position in design space (outside 0..size over the bars).
    Point to_design(Point output) const;
    // A position in window units, given the window's size in units and in output pixels.
    Point window_to_design(Point window, int window_w, int window_h, int output_w, int output_h) const;
    // A touch position given as 0..1 of the window.
    Point touch_to_design(double fx, double fy, int output_w, int output_h) const {
        return to_design({fx * output_w, fy * output_h});
    }
    bool operator==(const Letterbox&) const = default;
};

}  // namespace llyfr
