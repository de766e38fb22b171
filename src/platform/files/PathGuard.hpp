#pragma once
// Paths from data (descriptions, manifests, configuration) are relative to a root folder: the
// installed book or the private data folder. Nothing from data may reach outside its root.

#include <string>
#include <string_view>

#include "platform/core/Result.hpp"
#include "platform/files/UniqueFd.hpp"

namespace llyfr {

// "img/./a/../b.png" -> "img/b.png". Refused: empty paths, absolute ones, a ".." that climbs
// above the start, backslashes, NUL bytes. A trailing "/" is dropped.
Result<std::string> normalise_relative_path(std::string_view path);

// Opens paths inside a root folder. The walk starts from the root's own descriptor and takes
// one component at a time without following links (`openat` with O_NOFOLLOW); a link is read
// (`readlinkat`) and followed only while its target stays inside the root, so what is opened
// is exactly what was checked: nothing can swap a component for a link between the check and
// the open. Links that stay inside the root, relative or absolute, work as usual.
class PathGuard {
public:
    // Links followed in one walk, at most (as the kernel's own limit).
    static constexpr int MAX_LINKS = 40;

    explicit PathGuard(std::string root);
    const std::string& root() const { return _root; }

    // Opens `relative` with `flags` (as for open(2); O_NOFOLLOW and O_CLOEXEC are added, O_CREAT
    // is not allowed), or says why not.
    Result<UniqueFd> open(std::string_view relative, int flags) const;

    // The folder that holds `relative`, opened, and the name of `relative` inside it; with
    // `make_folders`, folders missing on the way are made.
    struct Parent {
        UniqueFd folder;
        std::string name;
        // The folder's path with every link resolved.
        std::string real_path;
    };
    Result<Parent> open_parent(std::string_view relative, bool make_folders) const;

    // The path of `relative` with every link resolved, for code that must open by path (a
    // sound streamed by its decoder). The target need not exist: then the path continues from
    // the deepest folder that does.
    Result<std::string> resolve(std::string_view relative) const;

private:
    struct Walk;
    enum class Tail { Open, MayBeMissing, Parent, MakeParent };
    Result<Walk> walk(std::string_view relative, Tail tail, int flags) const;

    std::string _root;
};

}  // namespace llyfr
