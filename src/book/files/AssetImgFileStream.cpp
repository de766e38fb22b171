#include "book/files/AssetImgFileStream.hpp"

#include <algorithm>
#include <cmath>

#include "platform/Platform.hpp"
#include "platform/bundle/BundleLoader.hpp"
#include "platform/bundle/LoadedBundle.hpp"
#include "platform/render/Renderer.hpp"

namespace llyfr::book {

void AssetImgFileStream::on_loaded() {
    auto root = asset_loader->bundle()->root();
    if (_prepare) _prepare(*root);
    // The root's size, whatever lies at negative coordinates: that part is cut off below.
    int w = static_cast<int>(std::ceil(std::max(0.0, root->width())));
    int h = static_cast<int>(std::ceil(std::max(0.0, root->height())));
    if (_target && _target->width() == w && _target->height() == h) {
        Renderer::draw_into(*_target, *root);
        _drawn_into_target = true;
    } else {
        response = std::make_shared<Bitmap>(Renderer::snapshot(*root, w, h, Color::white()));
    }
    asset_loader->unload();
    // The loader is done with, but this runs inside its own event: let it go on the next tick.
    _platform.scheduler().post([loader = std::shared_ptr<BundleLoader>(std::move(asset_loader))] {});
}

void AssetImgFileStream::cleanUp() {
    response.reset();
    _target.reset();
    stop_loading();
}

}  // namespace llyfr::book
