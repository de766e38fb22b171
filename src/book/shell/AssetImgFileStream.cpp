/*
 * Loads a bundle, draws its root clip into a bitmap, and then lets the bundle go. The loader's
 * listeners are hooked up before the read starts; on completion the picture is taken, the loader
 * is handed to a posted task, and the event goes out. A read that cannot start is reported by a
 * posted task that cleanUp can call off.
 */
#include "book/shell/AssetImgFileStream.hpp"

#include <algorithm>
#include <cmath>

#include "book/shell/BundleRead.hpp"
#include "platform/Platform.hpp"
#include "platform/bundle/BundleLoader.hpp"
#include "platform/bundle/LoadedBundle.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/Renderer.hpp"

namespace llyfr::book {

AssetImgFileStream::AssetImgFileStream(Platform& platform) : _platform(platform) {}

AssetImgFileStream::~AssetImgFileStream() { cleanUp(); }

void AssetImgFileStream::loadAsset(const std::string& path) {
    cleanUp();
    asset_loader = std::make_unique<BundleLoader>(_platform);
    _listening += asset_loader->add_event_listener(BundleLoader::COMPLETE, [this](Event&) {
        _listening.disconnect_all();
        // Needs asset_loader, so it comes before the move below. The move leaves the member null,
        // and a cleanUp called by a listener then finds no loader to unload.
        take_picture();
        // The loader is done with: post its end, as this runs inside its own event.
        _platform.scheduler().post([loader = std::shared_ptr<BundleLoader>(std::move(asset_loader))] {});
        Event done(LOAD_COMPLETE);
        dispatch_event(done);
    });
    _listening += asset_loader->add_event_listener(BundleLoader::FAILED, [this, path](Event& e) {
        _listening.disconnect_all();
        std::string reason = e.as<BundleLoadEvent>()->reason;
        log_line("AssetImgFileStream: [loadAsset] " + path + ": " + reason);
        LoadFailedEvent failed(path, reason);
        dispatch_event(failed);
    });
    if (auto why = start_bundle_read(_platform, *asset_loader, path)) {
        _listening.disconnect_all();
        asset_loader.reset();
        _pending = std::make_shared<bool>(true);
        std::weak_ptr<bool> pending = _pending;
        _platform.scheduler().post([this, pending, path, reason = *why] {
            // Tested before anything uses `this`: after cleanUp or the destructor the flag is
            // gone, and the object may be too.
            if (pending.expired()) return;
            log_line("AssetImgFileStream: [loadAsset] " + reason);
            LoadFailedEvent failed(path, reason);
            dispatch_event(failed);
        });
    }
}

void AssetImgFileStream::take_picture() {
    auto root = asset_loader->bundle()->root();
    // The root's size, whatever lies at negative coordinates: that part is cut off below.
    int w = static_cast<int>(std::ceil(std::max(0.0, root->width())));
    // Rounded up so that a partly covered last row is kept: 600.2 gives 601, and a negative size
    // gives 0.
    int h = static_cast<int>(std::ceil(std::max(0.0, root->height())));
    auto image = Renderer::snapshot(*root, w, h, Color::white());
    response = std::make_shared<Bitmap>(std::move(image));
    // Comes after the snapshot, which draws from the live clip.
    asset_loader->unload();
}

void AssetImgFileStream::cleanUp() {
    response.reset();
    _pending.reset();
    _listening.disconnect_all();
    if (asset_loader) {
        asset_loader->unload();
        asset_loader.reset();
    }
}

}  // namespace llyfr::book
