#pragma once
// Paths from data (descriptions, manifests, configuration) are relative to a root folder: the
// installed book or the private data folder. Nothing from data may reach outside its root.

#include <string>
#include <string_view>

#include "platform/files/Result.hpp"

namespace llyfr {

// "img/./a/../b.png" -> "img/b.png". Refused: empty paths, absolute ones, a ".." that climbs
// above the start, backslashes, NUL bytes. A trailing "/" is dropped.
Result<std::string> normalise_relative_path(std::string_view path);

class PathGuard {
public:
    explicit PathGuard(std::string root);
    const std::string& root() const { return _root; }

    // The full path of `relative` inside the root, or why it is refused. The target need not
    // exist (writes): then the deepest folder on the way that exists is checked, so a symbolic
    // link inside the root cannot lead outside it.
    Result<std::string> resolve(std::string_view relative) const;

private:
    std::string _root;
};

}  // namespace llyfr
