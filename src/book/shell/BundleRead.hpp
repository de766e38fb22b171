#pragma once
// The first steps the asset readers share: log the load, read the bundle of the book
// (a zip file, or a folder while it is being authored) and start its decoding.

#include <optional>
#include <string>

namespace llyfr {
class Platform;
class BundleLoader;
}  // namespace llyfr

namespace llyfr::book {

// Nothing when decoding started; otherwise why the bundle cannot be read.
std::optional<std::string> start_bundle_read(Platform& platform, BundleLoader& loader, const std::string& path);

}  // namespace llyfr::book
