#include "platform/display/Bitmap.hpp"

#include <cmath>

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

const std::shared_ptr<Image>& Bitmap::image() const {
    unpack();
    return _image;
}

void Bitmap::set_image(std::shared_ptr<Image> image) {
    if (image == _image && !packed()) return;
    if (_image) _image->remove_viewer(this);
    _image = std::move(image);
    _packed.reset();
    _opaque.reset();
    if (_image) _image->add_viewer(this);
    mark_changed();
}

void Bitmap::pack() {
    if (!_image || _image->empty()) return;
    if (!_packed || _image->revision() != _unpacked_revision) {
        PackedImage p = PackedImage::pack(*_image);
        if (p.failed()) return;
        _packed = std::move(p);
    }
    _image->remove_viewer(this);
    _image.reset();
}

void Bitmap::set_packed(PackedImage pixels) {
    if (_image) _image->remove_viewer(this);
    _image.reset();
    _opaque.reset();
    _packed = std::move(pixels);
    mark_changed();
}

void Bitmap::unpack() const {
    if (_image || !_packed) return;
    _image = std::make_shared<Image>(_packed->unpack());
    _opaque.reset();
    _unpacked_revision = _image->revision();
    // Viewers are told of changes; telling marks damage, which a const bitmap may do.
    _image->add_viewer(const_cast<Bitmap*>(this));
}

Rect Bitmap::content_bounds() const {
    if (_image) return {0, 0, static_cast<double>(_image->width()), static_cast<double>(_image->height())};
    if (_packed) return {0, 0, static_cast<double>(_packed->width()), static_cast<double>(_packed->height())};
    return {};
}

bool Bitmap::exact_when_cut(const Matrix& to_device, int, int) const {
    return Renderer::upright(to_device, true);
}

bool Bitmap::opaque_cover(const Matrix& to_device, const PixelRect& rect, OpaqueCover& cover) const {
    if (!_image || _image->empty() || !Renderer::upright(to_device, true)) return false;
    if (!(std::abs(to_device.tx) < 1e7) || !(std::abs(to_device.ty) < 1e7)) return false;
    if (!_opaque || _opaque_revision != _image->revision()) {
        _opaque = OpaqueRows::scan(_image->data(), _image->width(), _image->height(), _image->stride());
        _opaque_revision = _image->revision();
    }
    // Placed so, Cairo copies the image pixel for pixel onto the whole pixels at its origin.
    const int x = static_cast<int>(std::lround(to_device.tx)),
              y = static_cast<int>(std::lround(to_device.ty));
    if (!_opaque->covers({rect.x - x, rect.y - y, rect.width, rect.height})) return false;
    cover.pixels = _image->data();
    cover.stride = _image->stride();
    cover.x = x;
    cover.y = y;
    return true;
}

void Bitmap::set_smoothing(bool v) {
    if (v == _smoothing) return;
    _smoothing = v;
    mark_changed();
}

void Bitmap::draw_content(RenderContext& ctx) const {
    cairo_t* cr = ctx.cairo();
    if (packed()) {
        // A draw whose clip misses the picture changes no pixel: the pixels stay packed (a
        // preview waiting beside the display is walked by full-frame draws too).
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
        if (x2 <= 0 || y2 <= 0 || x1 >= _packed->width() || y1 >= _packed->height()) return;
        unpack();
    }
    if (!_image || _image->empty()) return;
    // Cairo only reads a source surface; the image stays untouched.
    CairoSurface src(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(_image->data())), CAIRO_FORMAT_ARGB32,
        _image->width(), _image->height(), _image->stride()));
    cairo_set_source_surface(cr, src.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), _smoothing ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    // Edge pixels repeat outward, so a scaled picture does not fade into its own border.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, _image->width(), _image->height());
    cairo_fill(cr);
}

}  // namespace llyfr
