/*
 * Ties Pango handle types to the call that gives each of them up, fixed at compile time as a
 * template argument.
 */
#pragma once
// Internal to src/platform: move-only owners of Pango and GLib handles.

#include <pango/pangocairo.h>

#include "platform/core/CHandle.hpp"

namespace llyfr {

template <class T, void (*Destroy)(T*)>
using PangoHandle = CHandle<T, Destroy>;

namespace detail {
// g_object_unref takes an untyped pointer and so does not match Destroy's signature; this wrapper
// does. It drops one reference, so the object lives on while others hold it.
template <class T>
void unref_object(T* o) {
    g_object_unref(o);
}
}  // namespace detail

using PangoFontMapHandle = PangoHandle<PangoFontMap, detail::unref_object<PangoFontMap>>;
using PangoContextHandle = PangoHandle<PangoContext, detail::unref_object<PangoContext>>;
using PangoLayoutHandle = PangoHandle<PangoLayout, detail::unref_object<PangoLayout>>;
using PangoFontDescriptionHandle = PangoHandle<PangoFontDescription, pango_font_description_free>;
using PangoAttrListHandle = PangoHandle<PangoAttrList, pango_attr_list_unref>;
using PangoLayoutIterHandle = PangoHandle<PangoLayoutIter, pango_layout_iter_free>;

}  // namespace llyfr
