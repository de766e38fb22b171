#pragma once
// Internal to src/platform: move-only owners of Cairo handles.

#include <cairo.h>

#include "platform/core/CHandle.hpp"

namespace llyfr {

template <class T, void (*Destroy)(T*)>
using CairoHandle = CHandle<T, Destroy>;

using CairoSurface = CairoHandle<cairo_surface_t, cairo_surface_destroy>;
using CairoContext = CairoHandle<cairo_t, cairo_destroy>;
using CairoPattern = CairoHandle<cairo_pattern_t, cairo_pattern_destroy>;

}  // namespace llyfr
