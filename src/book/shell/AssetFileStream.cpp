/*
 * Starts a bundle load and reports its end as an event, complete or failed. loadAsset first clears
 * any earlier load, then hooks up the loader before the read starts; decoding results come through
 * those listeners, while a read that cannot start is reported by a posted task. cleanUp leads back
 * to the empty state, for a new load and for the destructor alike.
 */
#include "book/shell/AssetFileStream.hpp"

#include "book/shell/BundleRead.hpp"
#include "platform/Platform.hpp"
#include "platform/bundle/BundleLoader.hpp"
#include "platform/bundle/LoadedBundle.hpp"
#include "platform/log/Log.hpp"

namespace llyfr::book {

AssetFileStream::AssetFileStream(Platform& platform) : _platform(platform) {}

AssetFileStream::~AssetFileStream() { cleanUp(); }

void AssetFileStream::loadAsset(const std::string& path) {
    cleanUp();
    asset_loader = std::make_unique<BundleLoader>(_platform);
    _listening += asset_loader->add_event_listener(BundleLoader::COMPLETE, [this](Event&) {
        _listening.disconnect_all();
        // Set before the event goes out, so a listener can call getData() at once.
        response = asset_loader->bundle()->root();
        Event done(LOAD_COMPLETE);
        dispatch_event(done);
    });
    _listening += asset_loader->add_event_listener(BundleLoader::FAILED, [this, path](Event& e) {
        _listening.disconnect_all();
        std::string reason = e.as<BundleLoadEvent>()->reason;
        log_line("AssetFileStream: [loadAsset] " + path + ": " + reason);
        LoadFailedEvent failed(path, reason);
        dispatch_event(failed);
    });
    if (auto why = start_bundle_read(_platform, *asset_loader, path)) {
        _listening.disconnect_all();
        asset_loader.reset();
        // Failures come later too, like completions: callers handle both the same way.
        _pending = std::make_shared<bool>(true);
        // The task holds a weak pointer: cleanUp drops the one owner, so the task finds it expired
        // before it touches `this`.
        std::weak_ptr<bool> pending = _pending;
        _platform.scheduler().post([this, pending, path, reason = *why] {
            if (pending.expired()) return;  // cleaned up (or gone) meanwhile
            log_line("AssetFileStream: [loadAsset] " + reason);
            LoadFailedEvent failed(path, reason);
            dispatch_event(failed);
        });
    }
}

void AssetFileStream::cleanUp() {
    response.reset();
    _pending.reset();
    _listening.disconnect_all();
    if (asset_loader) {
        asset_loader->unload();
        asset_loader.reset();
    }
}

}  // namespace llyfr::book
