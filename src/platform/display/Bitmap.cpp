#include "platform/display/Bitmap.hpp"

#include "platform/render/CairoHandles.hpp"
#include "platform/render/RenderContext.hpp"

namespace llyfr {

void Bitmap::draw_content(RenderContext& ctx) const {
    if (!_image || _image->empty()) return;
    // Cairo only reads a source surface; the image stays untouched.
    CairoSurface src(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(_image->data())), CAIRO_FORMAT_ARGB32,
        _image->width(), _image->height(), _image->stride()));
    cairo_t* cr = ctx.cairo();
    cairo_set_source_surface(cr, src.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), _smoothing ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    // Edge pixels repeat outward, so a scaled picture does not fade into its own border.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, _image->width(), _image->height());
    cairo_fill(cr);
}

}  // namespace llyfr
