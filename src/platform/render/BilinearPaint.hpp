#pragma once
// Internal to src/platform: paints a picture that is turned or stretched on the screen, sampled
// bilinearly, without Cairo. Pixman takes the general road for a turned picture (about ten
// times the cost of one drawn on whole pixels); the moving creatures of a page are mostly
// that, every frame. Only the screen path uses it: pictures come out within a step or two of
// Cairo's bilinear filter, not to the bit, and headless shots keep Cairo's.

#include <cairo.h>

#include "platform/core/Geometry.hpp"

namespace llyfr {

// Paints `picture` (premultiplied ARGB32, transparent beyond its edges) with the OVER operator
// under the current clip of `cr`, `to_device` taking picture pixels to device pixels. Each
// target pixel depends only on where it is and on what was under it, never on the clip, so a
// repaint of any rectangle that holds the picture gives the same pixels. Returns false, having
// drawn nothing, where it cannot: a target that is not a 32-bit image, a clip that is not
// whole-pixel rectangles, another operator, a matrix that cannot be inverted. The caller
// then lets Cairo paint.
// `kernel`: Baseline keeps to the instructions every x86-64 processor has and samples every
// pixel of the picture's span; Best takes wider instructions where the processor has them and
// skips the clear ends of each row (tests compare the two; the pixels are the same).
enum class BilinearKernel { Best, Baseline };
bool paint_bilinear(cairo_t* cr, cairo_surface_t* picture, const Matrix& to_device,
                    BilinearKernel kernel = BilinearKernel::Best);

}  // namespace llyfr
