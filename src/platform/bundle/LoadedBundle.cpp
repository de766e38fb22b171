/*
 * Makes clips from a finished bundle by symbol name until unload() shuts it down. Unloading
 * silences the sounds first, then takes the root off its parent, ends the instances and drops the
 * cached rasters.
 */
#include "platform/bundle/LoadedBundle.hpp"

#include "platform/bundle/BundleDecoder.hpp"
#include "platform/bundle/BundleInstances.hpp"
#include "platform/bundle/BundleSoundSink.hpp"
#include "platform/bundle/SymbolFactory.hpp"
#include "platform/render/SvgDocument.hpp"

namespace llyfr {

LoadedBundle::LoadedBundle(std::shared_ptr<DecodedBundle> decoded, std::shared_ptr<Clip> root)
    : _decoded(std::move(decoded)), _root(std::move(root)) {}

LoadedBundle::~LoadedBundle() = default;

const std::string& LoadedBundle::name() const { return _decoded->name; }

std::shared_ptr<Clip> LoadedBundle::create(const std::string& symbol) const {
    if (_unloaded) return nullptr;
    auto it = _decoded->manifest.symbol_index.find(symbol);
    if (it == _decoded->manifest.symbol_index.end()) return nullptr;
    // The index holds positions in the manifest's symbol list, so the decoded symbols must stay in
    // that same order.
    return _decoded->symbols[static_cast<size_t>(it->second)]->create_clip();
}

void LoadedBundle::unload() {
    if (_unloaded) return;
    // Set before the teardown, so a repeated or nested call returns at once.
    _unloaded = true;
    _decoded->sound_sink->unload();
    if (_root) _root->remove_from_parent();
    _decoded->instances->unload();
    // Raster caches serve what is shown; definitions kept in the symbol space make theirs again.
    for (auto& doc : _decoded->documents) doc->drop_caches();
    _root.reset();
}

}  // namespace llyfr
