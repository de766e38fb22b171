#pragma once
// Internal to src/platform: a move-only owner of a C library handle, freed by `Destroy`.
// Each library's header declares its own aliases (CairoHandles.hpp, PangoHandles.hpp, ...).

#include <utility>

namespace llyfr {

template <class T, auto Destroy>
class CHandle {
public:
    CHandle() = default;
    explicit CHandle(T* h) : _h(h) {}
    CHandle(CHandle&& o) noexcept : _h(std::exchange(o._h, nullptr)) {}
    CHandle& operator=(CHandle&& o) noexcept {
        if (this != &o) {
            reset();
            _h = std::exchange(o._h, nullptr);
        }
        return *this;
    }
    CHandle(const CHandle&) = delete;
    CHandle& operator=(const CHandle&) = delete;
    ~CHandle() { reset(); }

    T* get() const { return _h; }
    explicit operator bool() const { return _h != nullptr; }
    void reset(T* h = nullptr) {
        if (_h) Destroy(_h);
        _h = h;
    }
    // Gives up ownership.
    T* release() { return std::exchange(_h, nullptr); }

private:
    T* _h = nullptr;
};

}  // namespace llyfr
