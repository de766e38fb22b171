#pragma once
// Loads one page asset bundle only to take a picture of it: a bitmap of the root's first frame
// on opaque white, at the root's own size (whole pixels; larger than the display too), drawn
// from the root's origin, so content at negative coordinates is cut off. The bundle is
// unloaded as soon as the picture is taken, so a preview costs only its bitmap.
// "load_complete" and "load_failed" arrive on a later tick, as for AssetFileStream.

#include <memory>
#include <string>

#include "book/files/BundleStream.hpp"
#include "platform/display/Bitmap.hpp"

namespace llyfr::book {

class AssetImgFileStream : public BundleStream {
public:
    explicit AssetImgFileStream(Platform& platform) : BundleStream(platform, "AssetImgFileStream") {}

    // The picture; null before completion and after cleanUp.
    std::shared_ptr<Bitmap> getData() const { return response; }
    void cleanUp();

private:
    void on_loaded() override;
    std::shared_ptr<Bitmap> response;
};

}  // namespace llyfr::book
