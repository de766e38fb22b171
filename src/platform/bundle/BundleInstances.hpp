#pragma once
// The clips one bundle has made, so that unloading it can stop them all. Held weakly: the
// display tree and the book own the clips. Main thread only.

#include <memory>
#include <vector>

namespace llyfr {

class Clip;

class BundleInstances {
public:
    void track(const std::shared_ptr<Clip>& clip);
    // Stops every live clip, drops its frame actions and children, mutes its frame sounds, and
    // tracks nothing more.
    void unload();
    bool unloaded() const { return _unloaded; }
    // Clips made and still alive.
    size_t live_count() const;

private:
    std::vector<std::weak_ptr<Clip>> _clips;
    size_t _prune_at = 64;
    bool _unloaded = false;
};

}  // namespace llyfr
