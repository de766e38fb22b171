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

    // The picture; null before completion and after cleanUp.
    std::shared_ptr<Bitmap> getData() const { return response; }
    void set_before_picture(Prepare prepare) { _prepare = std::move(prepare); }
    void cleanUp();

private:
    void on_loaded() override;
    // A picture has no sound: the bundle's are not even decoded.
    bool wants_sounds() const override { return false; }
    std::shared_ptr<Bitmap> response;
    Prepare _prepare;
};

}  // namespace llyfr::book
