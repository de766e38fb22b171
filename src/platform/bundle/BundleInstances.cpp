/*
 * Keeps weak references to a bundle's clips so they can be silenced and emptied together. unload()
 * is final: it clears the list, and track() ignores clips from then on.
 */
#include "platform/bundle/BundleInstances.hpp"

#include <algorithm>

#include "platform/display/Clip.hpp"

namespace llyfr {

void BundleInstances::track(const std::shared_ptr<Clip>& clip) {
    if (_unloaded) return;
    _clips.push_back(clip);
    if (_clips.size() >= _prune_at) {
        // Pages make and drop clips all the time; forget the dead ones now and then.
        std::erase_if(_clips, [](const std::weak_ptr<Clip>& w) { return w.expired(); });
        // Doubling keeps the sweeps rare as the list grows: 50 survivors put the next one at 100
        // entries, 10 survivors at the minimum of 64.
        _prune_at = std::max<size_t>(64, _clips.size() * 2);
    }
}

void BundleInstances::unload() {
    _unloaded = true;
    // Strong references keep every clip alive through both loops, even when emptying a parent
    // drops the last other owner of its child. All clips are stopped and muted before the first
    // one loses its children.
    std::vector<std::shared_ptr<Clip>> live;
    for (auto& w : _clips)
        if (auto c = w.lock()) live.push_back(std::move(c));
    _clips.clear();
    for (auto& c : live) {
        c->stop();
        c->clear_frame_actions();
        c->mute_frame_sounds();
    }
    for (auto& c : live) c->remove_all_children();
}

size_t BundleInstances::live_count() const {
    // Counts by expiry, since dead entries stay in the list until a sweep; after unload() the list
    // is empty and this gives 0.
    return static_cast<size_t>(
        std::count_if(_clips.begin(), _clips.end(), [](auto& w) { return !w.expired(); }));
}

}  // namespace llyfr
