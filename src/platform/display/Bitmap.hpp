#pragma once
// Shows an image at its own size from the local origin. It takes the pointer over its whole
// rectangle. Several bitmaps may show the same image.
//
// A bitmap that nothing draws for a while can keep its pixels packed (pack()): compressed, a
// small part of their size. Its size, bounds and hits stay as they were; the first draw that
// reaches its rectangle, or the first image() call, unpacks them again, and from then on it is
// a bitmap like any other until the next pack(). Main thread only, as the whole display tree.

#include <memory>
#include <optional>

#include "platform/display/DisplayObject.hpp"
#include "platform/display/Image.hpp"
#include "platform/display/PackedImage.hpp"
#include "platform/render/OpaqueRows.hpp"

namespace llyfr {

class Bitmap : public DisplayObject {
public:
    Bitmap() = default;
    explicit Bitmap(std::shared_ptr<Image> image, bool smoothing = true);
    ~Bitmap() override;
    const char* kind() const override { return "Bitmap"; }

    // Changes to the image's pixels show once the writer calls its touch(). A packed bitmap
    // unpacks here (into an image of its own), so whoever reads the pixels sees them.
    const std::shared_ptr<Image>& image() const;
    // Ends the packed state.
    void set_image(std::shared_ptr<Image> image);
    // Frees the pixels, packed or not; the bitmap then shows nothing.
    void dispose() { set_image(nullptr); }
    bool smoothing() const { return _smoothing; }
    void set_smoothing(bool v);

    // Keeps the pixels packed until they are needed, and lets go of the image (shared holders
    // keep their own: changes they make later no longer show here). The pixels shown do not
    // change, so nothing is drawn again. Unchanged since the last unpack, they are not packed
    // anew. Nothing happens without an image, or when the pixels cannot be packed (logged).
    void pack();
    // Shows `pixels`, packed until they are needed (as after pack()); any image shown before
    // is let go.
    void set_packed(PackedImage pixels);
    // The packed pixels (also while an unpacked copy is out); null when never packed.
    const PackedImage* packed_pixels() const { return _packed ? &*_packed : nullptr; }
    // No unpacked pixels are held now (pack() ran and nothing has needed them since).
    bool packed() const { return !_image && _packed; }
    // Bytes the packed pixels hold (also while an unpacked copy is out); 0 when never packed.
    size_t packed_bytes() const { return _packed ? _packed->byte_size() : 0; }

    Rect content_bounds() const override;
    bool hit_content(Point local) const override { return content_bounds().contains(local); }
    void draw_content(RenderContext& ctx) const override;
    // Shown at its own size on whole pixels, it is copied pixel for pixel.
    bool exact_when_cut(const Matrix& to_device, int target_w, int target_h) const override;
    // So copied, where its pixels are all opaque it hides what is under it. Packed, it is
    // drawn (and unpacked) as usual.
    bool opaque_cover(const Matrix& to_device, const PixelRect& rect, OpaqueCover& cover) const override;

private:
    void unpack() const;
    void watch(const std::shared_ptr<Image>& image) const;

    // Unpacked lazily from const readers (draws, image()): both may change under a const
    // bitmap, never what it shows.
    mutable std::shared_ptr<Image> _image;
    mutable std::optional<PackedImage> _packed;
    // The revision of _image when it was unpacked from _packed: equal, the two still agree.
    mutable uint64_t _unpacked_revision = 0;
    bool _smoothing = true;
    // Where the image shown is opaque, learnt at its revision `_opaque_revision` (a new image
    // forgets it).
    mutable std::optional<OpaqueRows> _opaque;
    mutable uint64_t _opaque_revision = 0;
};

}  // namespace llyfr
