/*
 * Runs one bundle load at a time and turns its outcome into an event. loadAsset drops the earlier
 * load, listens to a new loader and starts it; on success on_loaded runs before the completion
 * event, so listeners find the data ready. Unless on_loaded gives the loader away, it stays held
 * until stop_loading unloads it.
 */
#include "book/files/BundleStream.hpp"

#include "platform/Platform.hpp"
#include "platform/bundle/BundleLoader.hpp"
#include "platform/bundle/LoadedBundle.hpp"
#include "platform/log/Log.hpp"

namespace llyfr::book {

BundleStream::BundleStream(Platform& platform, const char* who) : _platform(platform), _who(who) {}

// The handlers and a posted failure capture this, so they must be cut off before the object goes.
BundleStream::~BundleStream() { stop_loading(); }

void BundleStream::report_failure(const std::string& path, const std::string& reason) {
    log_line(std::string(_who) + ": [loadAsset] " + path + ": " + reason);
    LoadFailedEvent failed(path, reason);
    dispatch_event(failed);
}

void BundleStream::loadAsset(const std::string& path) {
    stop_loading();
    log_line("loading asset: app:/" + path);
    asset_loader = std::make_unique<BundleLoader>(_platform);
    asset_loader->set_decode_sounds(wants_sounds());
    _listening += asset_loader->add_event_listener(BundleLoader::COMPLETE, [this](Event&) {
        _listening.disconnect_all();
        on_loaded();
        Event done(LOAD_COMPLETE);
        dispatch_event(done);
    });
    _listening += asset_loader->add_event_listener(BundleLoader::FAILED, [this, path](Event& e) {
        _listening.disconnect_all();
        report_failure(path, e.as<BundleLoadEvent>()->reason);
    });
    if (auto started = asset_loader->load_from_book(path); !started) {
        _listening.disconnect_all();
        asset_loader.reset();
        // Failures come later too, like completions: callers handle both the same way.
        _listening += _platform.scheduler().post(
            [this, path, reason = started.error()] { report_failure(path, reason); });
    }
}

void BundleStream::stop_loading() {
    _listening.disconnect_all();
    // Null when the load never started, or when on_loaded has moved the loader out, as the picture
    // reader does.
    if (asset_loader) {
        asset_loader->unload();
        asset_loader.reset();
    }
}

}  // namespace llyfr::book
