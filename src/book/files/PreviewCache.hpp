#pragma once
// Pictures of neighbour pages, kept packed in the data folder between page visits and runs:
// a page shown again finds its neighbours' previews there instead of loading, decoding and
// drawing their bundles (about a fifth of the CPU of showing a page). An entry is named by
// what its picture is made from: the bundle's bytes, the neighbour's description in the
// language shown, the side, the picture's size and the form of the entries; a change to any
// of them names another entry, so a stale picture is never found. At most MAX_ENTRIES are
// kept; storing one more removes the oldest.

#include <optional>
#include <string>

#include "platform/display/PackedImage.hpp"

namespace llyfr {
class Platform;
}

namespace llyfr::book {

class PreviewCache {
public:
    static constexpr int MAX_ENTRIES = 48;
    static constexpr const char* FOLDER = "previews";

    explicit PreviewCache(Platform& platform) : _platform(platform) {}

    // The entry for the neighbour whose bundle and description are these book files, seen
    // from the left (a back turn) or the right (a missing description names one too); nothing
    // when the bundle is a folder or a file cannot be read (such a neighbour is drawn each
    // time, as before).
    std::optional<std::string> name_for(const std::string& bundle_path, const std::string& description_path,
                                        bool left, int width, int height) const;
    // The picture of an entry, packed; nothing when there is none or its bytes are not those
    // of a picture of this size.
    std::optional<PackedImage> find(const std::string& name, int width, int height) const;
    // Writes the entry on a worker thread; a failed write is logged and changes nothing else.
    void store(const std::string& name, const PackedImage& picture) const;
    // Removes the oldest entries of the folder under `data_root` beyond MAX_ENTRIES.
    static void prune(const std::string& data_root);

private:
    Platform& _platform;
};

}  // namespace llyfr::book
