// Feeds arbitrary addresses to the cache-path rule: a path it gives is always two segments of
// [A-Za-z0-9._-], neither "." nor "..", which the data folder's own path rule keeps as it is (so
// a kept download never lands outside downloads/); and it is the last two segments of the
// address's path.
//   build-fuzz/bin/fuzz_cachepath -dict=fuzz/CachePathFuzz.dict CORPUS_DIR fuzz/seeds/cachepath

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.hpp"
#include "book/files/CachePath.hpp"
#include "platform/files/PathGuard.hpp"

using namespace llyfr;
using namespace llyfr::book;

namespace {

bool safe_segment(std::string_view s) {
    if (s.empty() || s == "." || s == "..") return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '_' || c == '-'))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view url(reinterpret_cast<const char*>(data), size);
    auto path = cache_path(url);
    if (!path) {
        fuzz::check(!path.error().empty(), "no cache path says why");
        return 0;
    }
    const std::string& p = *path;
    const size_t slash = p.find('/');
    fuzz::check(slash != std::string::npos && slash == p.rfind('/'), "two segments");
    fuzz::check(safe_segment(std::string_view(p).substr(0, slash)) &&
                    safe_segment(std::string_view(p).substr(slash + 1)),
                "both segments are safe");
    auto normal = normalise_relative_path(std::string(DOWNLOADS) + p);
    fuzz::check(normal && *normal == std::string(DOWNLOADS) + p, "the data folder keeps the path as it is");
    // The address's path (before any query or fragment) ends with these two segments.
    std::string_view before = url.substr(
        0, url.find_first_of("?#", url.find("://") == std::string_view::npos ? 0 : url.find("://") + 3));
    fuzz::check(before == p || (before.size() > p.size() && before.substr(before.size() - p.size()) == p &&
                                before[before.size() - p.size() - 1] == '/'),
                "the path's last two segments");
    return 0;
}
