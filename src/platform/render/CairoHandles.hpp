#pragma once
// Internal to src/platform: move-only owners of Cairo handles.

#include <cairo.h>

#include <utility>

namespace llyfr {

template <class T, void (*Destroy)(T*)>
class CairoHandle {
public:
    CairoHandle() = default;
    explicit CairoHandle(T* h) : _h(h) {}
    CairoHandle(CairoHandle&& o) noexcept : _h(std::exchange(o._h, nullptr)) {}
    CairoHandle& operator=(CairoHandle&& o) noexcept {
        if (this != &o) { reset(); _h = std::exchange(o._h, nullptr); }
        return *this;
    }
    CairoHandle(const CairoHandle&) = delete;
    CairoHandle& operator=(const CairoHandle&) = delete;
    ~CairoHandle() { reset(); }
    T* get() const { return _h; }
    explicit operator bool() const { return _h != nullptr; }
    void reset(T* h = nullptr) {
        if (_h) Destroy(_h);
        _h = h;
    }

private:
    T* _h = nullptr;
};

using CairoSurface = CairoHandle<cairo_surface_t, cairo_surface_destroy>;
using CairoContext = CairoHandle<cairo_t, cairo_destroy>;
using CairoPattern = CairoHandle<cairo_pattern_t, cairo_pattern_destroy>;

}  // namespace llyfr
