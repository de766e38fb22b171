/*
 * Builds clips on the shared timeline and hands each to the instance tracker, when the factory was
 * given one.
 */
#include "platform/bundle/SymbolFactory.hpp"

#include "platform/bundle/BundleInstances.hpp"

namespace llyfr {

std::shared_ptr<Clip> SymbolFactory::create_clip() const {
    auto clip = std::make_shared<Clip>(_timeline);
    track(clip);
    return clip;
}

void SymbolFactory::track(const std::shared_ptr<Clip>& clip) const {
    if (_instances) _instances->track(clip);
}

}  // namespace llyfr
