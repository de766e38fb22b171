#include "platform/display/Bitmap.hpp"

#include "platform/render/CairoHandles.hpp"
#include "platform/render/RenderContext.hpp"
#include "platform/render/Renderer.hpp"

namespace llyfr {

Bitmap::Bitmap(std::shared_ptr<Image> image, bool smoothing) : _smoothing(smoothing) {
    set_image(std::move(image));
}

Bitmap::~Bitmap() {
    if (_image) _image->remove_viewer(this);
}

void Bitmap::set_image(std::shared_ptr<Image> image) {
    if (image == _image) return;
    if (_image) _image->remove_viewer(this);
    _image = std::move(image);
    if (_image) _image->add_viewer(this);
    mark_changed();
}

bool Bitmap::exact_when_cut(const Matrix& to_device, int, int) const {
    return Renderer::upright(to_device, true);
}

void Bitmap::set_smoothing(bool v) {
    if (v == _smoothing) return;
    _smoothing = v;
    mark_changed();
}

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
