#pragma once
// Loads one page asset bundle only to take a picture of it: a bitmap of the root's first frame
// on opaque white, at the root's own size (whole pixels; larger than the display too), drawn
// from the root's origin, so content at negative coordinates is cut off. The bundle is
// unloaded as soon as the picture is taken, so a preview costs only its bitmap.
// "load_complete" and "load_failed" arrive on a later tick, as for AssetFileStream.

#include <functional>
#include <memory>
#include <string>

#include "book/files/BundleStream.hpp"
#include "platform/display/Bitmap.hpp"
#include "platform/display/Clip.hpp"

namespace llyfr::book {

class AssetImgFileStream : public BundleStream {
public:
    explicit AssetImgFileStream(Platform& platform) : BundleStream(platform, "AssetImgFileStream") {}

    // Runs on the freshly loaded root just before the picture is taken, so the picture can
    // show the bundle as its page looks on arrival rather than its bare first frame.
    using Prepare = std::function<void(Clip& root)>;

    // The picture; null before completion and after cleanUp, and when it went into a target.
    std::shared_ptr<Bitmap> getData() const { return response; }
    void set_before_picture(Prepare prepare) { _prepare = std::move(prepare); }
    // Where the picture is wanted: an image still as it was made, opaque white. When it has the
    // picture's size, the root is drawn straight into it (the same pixels, without a second
    // full-size image and a copy); otherwise getData() has the picture, as without a target.
    void set_target(std::shared_ptr<Image> target) { _target = std::move(target); }
    // The picture went into the target.
    bool drawn_into_target() const { return _drawn_into_target; }
    void cleanUp();

private:
    void on_loaded() override;
    // A picture has no sound: the bundle's are not even decoded.
    bool wants_sounds() const override { return false; }
    std::shared_ptr<Bitmap> response;
    Prepare _prepare;
    std::shared_ptr<Image> _target;
    bool _drawn_into_target = false;
};

}  // namespace llyfr::book
