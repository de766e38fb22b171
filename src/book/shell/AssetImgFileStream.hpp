#pragma once
// Loads one page asset bundle only to take a picture of it: a bitmap of the root's first frame
// on opaque white, at the root's own size (whole pixels; larger than the display too), drawn
// from the root's origin, so content at negative coordinates is cut off. The bundle is
// unloaded as soon as the picture is taken, so a preview costs only its bitmap.
// "load_complete" and "load_failed" arrive on a later tick, as for AssetFileStream.

#include <memory>
#include <string>

#include "book/shell/IAssetFileStream.hpp"
#include "book/shell/LoadFailedEvent.hpp"
#include "platform/core/Connection.hpp"
#include "platform/core/Event.hpp"
#include "platform/display/Bitmap.hpp"

namespace llyfr {
class Platform;
class BundleLoader;
}  // namespace llyfr

namespace llyfr::book {

class AssetImgFileStream : public EventDispatcher, public IAssetFileStream {
public:
    static constexpr const char* LOAD_COMPLETE = "load_complete";
    static constexpr const char* LOAD_FAILED = LoadFailedEvent::LOAD_FAILED;

    explicit AssetImgFileStream(Platform& platform);
    ~AssetImgFileStream() override;

    void loadAsset(const std::string& path) override;
    // The picture; null before completion and after cleanUp.
    std::shared_ptr<Bitmap> getData() const { return response; }
    void cleanUp();

private:
    void take_picture();

    Platform& _platform;
    std::unique_ptr<BundleLoader> asset_loader;
    std::shared_ptr<Bitmap> response;
    ConnectionSet _listening;
    std::shared_ptr<bool> _pending;
};

}  // namespace llyfr::book
