#pragma once
// A bundle that finished loading: its root clip and what it brought into the application's
// symbol space. Unloading stops every clip made from it and every sound it started, frees its
// instances and lets its vector pictures' cached rasters go; its symbol definitions stay in the
// symbol space until the run ends, with the sounds their frames start.

#include <memory>
#include <string>

#include "platform/display/Clip.hpp"

namespace llyfr {

struct DecodedBundle;

class LoadedBundle {
public:
    explicit LoadedBundle(std::shared_ptr<DecodedBundle> decoded, std::shared_ptr<Clip> root);
    ~LoadedBundle();
    LoadedBundle(const LoadedBundle&) = delete;
    LoadedBundle& operator=(const LoadedBundle&) = delete;

    const std::string& name() const;
    // Null after unload.
    const std::shared_ptr<Clip>& root() const { return _root; }
    // A fresh instance of one of this bundle's own symbols (exported or not); null when none.
    std::shared_ptr<Clip> create(const std::string& symbol) const;

    void unload();
    bool unloaded() const { return _unloaded; }

    const DecodedBundle& decoded() const { return *_decoded; }

private:
    std::shared_ptr<DecodedBundle> _decoded;
    std::shared_ptr<Clip> _root;
    bool _unloaded = false;
};

}  // namespace llyfr
