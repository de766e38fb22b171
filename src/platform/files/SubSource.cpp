/*
 * Puts `_prefix` before a path and hands the call on to `_base`. `join` does this for the methods
 * here, so a path that would leave the prefix is refused before the base sees it; the base's own
 * errors pass through unchanged.
 */
#include "platform/files/SubSource.hpp"

#include "platform/files/PathGuard.hpp"

namespace llyfr {

Result<std::string> SubSource::join(std::string_view path) const {
    // Normalised on its own first: "../x" must not step out of the prefix into the base.
    auto norm = normalise_relative_path(path);
    if (!norm) return Result<std::string>::failure(norm.error());
    return _prefix + "/" + *norm;
}

Result<Bytes> SubSource::read(std::string_view path, size_t max_bytes) const {
    auto p = join(path);
    if (!p) return Result<Bytes>::failure(_prefix + ": " + p.error());
    return _base->read(*p, max_bytes);
}

bool SubSource::is_file(std::string_view path) const {
    auto p = join(path);
    return p && _base->is_file(*p);
}

bool SubSource::is_folder(std::string_view path) const {
    auto p = join(path);
    return p && _base->is_folder(*p);
}

Result<FolderListing> SubSource::list(std::string_view folder) const {
    // The empty path means the prefix folder itself; `join` would refuse it.
    if (folder.empty()) return _base->list(_prefix);
    auto p = join(folder);
    if (!p) return Result<FolderListing>::failure(_prefix + ": " + p.error());
    return _base->list(*p);
}

}  // namespace llyfr
