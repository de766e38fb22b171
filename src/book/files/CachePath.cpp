/*
 * Maps an address to a relative name made of the last two segments of its path: "/a/b/c.png?v=2"
 * gives "b/c.png". Host, query and earlier segments are dropped, so addresses that differ only
 * there share one name.
 */
#include "book/files/CachePath.hpp"

namespace llyfr::book {

namespace {

bool valid_segment(std::string_view s) {
    // Both dot names would pass the character test below, so they are refused by name.
    if (s.empty() || s == "." || s == "..") return false;
    for (char c : s) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

Result<std::string> cache_path(std::string_view url) {
    std::string_view path = url;
    if (auto scheme = url.find("://"); scheme != std::string_view::npos) {
        path = url.substr(scheme + 3);
        auto slash = path.find_first_of("/?#");
        // A host followed by nothing, "?" or "#" has no path; the empty view then fails at the
        // search for a slash.
        path =
            slash == std::string_view::npos || path[slash] != '/' ? std::string_view() : path.substr(slash);
    }
    path = path.substr(0, path.find_first_of("?#"));
    auto last = path.rfind('/');
    if (last == std::string_view::npos)
        return Result<std::string>::failure("the address has a path of one segment or none");
    std::string_view file = path.substr(last + 1);
    std::string_view head = path.substr(0, last);
    auto before = head.rfind('/');
    std::string_view folder = before == std::string_view::npos ? head : head.substr(before + 1);
    // "/c.png" has one segment and stops here; "//c.png" has an empty folder, which valid_segment
    // refuses.
    if (before == std::string_view::npos && folder.empty())
        return Result<std::string>::failure("the address has a path of one segment or none");
    if (!valid_segment(folder) || !valid_segment(file))
        return Result<std::string>::failure(
            "the last two segments of the path must be made of A-Z a-z 0-9 . _ - "
            "and be neither . nor ..");
    return std::string(folder) + "/" + std::string(file);
}

}  // namespace llyfr::book
