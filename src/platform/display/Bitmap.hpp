#pragma once
// Shows an image at its own size from the local origin. It takes the pointer over its whole
// rectangle. Several bitmaps may show the same image.

#include <memory>

#include "platform/display/DisplayObject.hpp"
#include "platform/display/Image.hpp"

namespace llyfr {

class Bitmap : public DisplayObject {
public:
    Bitmap() = default;
    explicit Bitmap(std::shared_ptr<Image> image, bool smoothing = true)
        : _image(std::move(image)), _smoothing(smoothing) {}
    const char* kind() const override { return "Bitmap"; }

    const std::shared_ptr<Image>& image() const { return _image; }
    void set_image(std::shared_ptr<Image> image) { _image = std::move(image); }
    // Frees the pixels; the bitmap then shows nothing.
    void dispose() { _image.reset(); }
    bool smoothing() const { return _smoothing; }
    void set_smoothing(bool v) { _smoothing = v; }

    Rect content_bounds() const override {
        if (!_image) return {};
        return {0, 0, static_cast<double>(_image->width()), static_cast<double>(_image->height())};
    }
    bool hit_content(Point local) const override { return content_bounds().contains(local); }
    void draw_content(RenderContext& ctx) const override;

private:
    std::shared_ptr<Image> _image;
    bool _smoothing = true;
};

}  // namespace llyfr
