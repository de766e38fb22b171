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
    explicit Bitmap(std::shared_ptr<Image> image, bool smoothing = true);
    ~Bitmap() override;
    const char* kind() const override { return "Bitmap"; }

    // Changes to the image's pixels show once the writer calls its touch().
    const std::shared_ptr<Image>& image() const { return _image; }
    void set_image(std::shared_ptr<Image> image);
    // Frees the pixels; the bitmap then shows nothing.
    void dispose() { set_image(nullptr); }
    bool smoothing() const { return _smoothing; }
    void set_smoothing(bool v);

    Rect content_bounds() const override {
        if (!_image) return {};
        return {0, 0, static_cast<double>(_image->width()), static_cast<double>(_image->height())};
    }
    bool hit_content(Point local) const override { return content_bounds().contains(local); }
    void draw_content(RenderContext& ctx) const override;
    // Shown at its own size on whole pixels, it is copied pixel for pixel.
    bool exact_when_cut(const Matrix& to_device, int target_w, int target_h) const override;

private:
    std::shared_ptr<Image> _image;
    bool _smoothing = true;
};

}  // namespace llyfr
