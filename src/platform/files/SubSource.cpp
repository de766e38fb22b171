#include "platform/files/SubSource.hpp"

#include "platform/files/PathGuard.hpp"

namespace llyfr {

std::optional<std::string> SubSource::join(std::string_view path, std::string* why) const {
    // Normalised on its own first: "../x" must not step out of the prefix into the base.
    auto norm = normalise_relative_path(path);
    if (!norm) {
        if (why) *why = norm.error();
        return std::nullopt;
    }
    return _prefix + "/" + *norm;
}

Result<Bytes> SubSource::read(std::string_view path, size_t max_bytes) const {
    std::string why;
    auto p = join(path, &why);
    if (!p) return Result<Bytes>::failure(_prefix + ": " + why);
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

}  // namespace llyfr
