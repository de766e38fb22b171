#pragma once
// Internal to src/platform: move-only owners of Pango and GLib handles.

#include <pango/pangocairo.h>

#include <utility>

namespace llyfr {

template <class T, void (*Destroy)(T*)>
class PangoHandle {
public:
    PangoHandle() = default;
    explicit PangoHandle(T* h) : _h(h) {}
    PangoHandle(PangoHandle&& o) noexcept : _h(std::exchange(o._h, nullptr)) {}
    PangoHandle& operator=(PangoHandle&& o) noexcept {
        if (this != &o) { reset(); _h = std::exchange(o._h, nullptr); }
        return *this;
    }
    PangoHandle(const PangoHandle&) = delete;
    PangoHandle& operator=(const PangoHandle&) = delete;
    ~PangoHandle() { reset(); }
    T* get() const { return _h; }
    explicit operator bool() const { return _h != nullptr; }
    void reset(T* h = nullptr) {
        if (_h) Destroy(_h);
        _h = h;
    }

private:
    T* _h = nullptr;
};

namespace detail {
template <class T> void unref_object(T* o) { g_object_unref(o); }
}  // namespace detail

using PangoFontMapHandle = PangoHandle<PangoFontMap, detail::unref_object<PangoFontMap>>;
using PangoContextHandle = PangoHandle<PangoContext, detail::unref_object<PangoContext>>;
using PangoLayoutHandle = PangoHandle<PangoLayout, detail::unref_object<PangoLayout>>;
using PangoFontDescriptionHandle = PangoHandle<PangoFontDescription, pango_font_description_free>;
using PangoAttrListHandle = PangoHandle<PangoAttrList, pango_attr_list_unref>;
using PangoLayoutIterHandle = PangoHandle<PangoLayoutIter, pango_layout_iter_free>;

}  // namespace llyfr
