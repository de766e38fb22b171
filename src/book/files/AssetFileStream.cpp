/*
 * Takes the root clip once the bundle has decoded, and drops it before the bundle is unloaded.
 */
#include "book/files/AssetFileStream.hpp"

#include "platform/bundle/BundleLoader.hpp"
#include "platform/bundle/LoadedBundle.hpp"

namespace llyfr::book {

void AssetFileStream::on_loaded() { response = asset_loader->bundle()->root(); }

void AssetFileStream::cleanUp() {
    response.reset();
    stop_loading();
}

}  // namespace llyfr::book
