#pragma once
// Checks a bundle (a folder, or one packed already) and writes it as one zip (llyfr-pack). The check is the
// runtime's own, made stricter: every file the manifest names must be there and decodable.

#include <string>
#include <vector>

namespace llyfr {

struct PackReport {
    // "file:line: message", one per problem; empty when the bundle is sound.
    std::vector<std::string> problems;
    size_t files = 0;  // files written into the zip (bundle.json included)
    bool ok() const { return problems.empty(); }
};

// Checks the bundle `src`: a bundle folder holding bundle.json, or a packed bundle.
PackReport check_bundle(const std::string& src);
// Checks, and when sound writes the zip to `out` (replacing it in one step). The zip holds
// bundle.json and the files it names; entry times are fixed so equal input packs equal bytes.
// `src` may be a packed bundle too, which packs again to the same bytes.
PackReport pack_bundle(const std::string& src, const std::string& out);

}  // namespace llyfr
