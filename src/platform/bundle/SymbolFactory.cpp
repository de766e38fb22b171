#include "platform/bundle/SymbolFactory.hpp"

#include "platform/bundle/BundleInstances.hpp"

namespace llyfr {

std::shared_ptr<Clip> SymbolFactory::create_clip() const {
    auto clip = std::make_shared<Clip>(_timeline);
    if (_instances) _instances->track(clip);
    return clip;
}

}  // namespace llyfr
