#pragma once
// A read-only tree of files addressed by relative paths with forward slashes: a folder on disk,
// a zip archive, or a part of either. Paths from data are normalised and refused when they
// would leave the tree. Sources are safe to read from several threads at once.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.hpp"

namespace llyfr {

using Bytes = std::vector<std::uint8_t>;

// What a folder of a source holds, one level deep.
struct FolderListing {
    struct Entry {
        std::string name;
        bool folder = false;  // else a regular file
        // Reached through a symbolic link (folders on disk only). A walk that enters linked
        // folders can go round for ever.
        bool link = false;
        bool operator==(const Entry&) const = default;
    };
    struct Refused {
        std::string name;
        std::string why;
    };
    // Sorted by name.
    std::vector<Entry> entries;
    // Names that `read` could not reach (a link leading outside the tree, a backslash in the
    // name), or that are neither a file nor a folder, with why.
    std::vector<Refused> refused;
};

class FileSource {
public:
    // Reads larger than this are refused unless the caller allows more.
    static constexpr size_t DEFAULT_MAX_BYTES = size_t{64} << 20;

    virtual ~FileSource() = default;
    // The whole file. Files larger than `max_bytes` are refused before anything is read.
    virtual Result<Bytes> read(std::string_view path, size_t max_bytes = DEFAULT_MAX_BYTES) const = 0;
    virtual bool is_file(std::string_view path) const = 0;
    virtual bool is_folder(std::string_view path) const = 0;
    // The files and folders directly inside `folder` ("" for the top). Every entry listed can be
    // read or listed in turn by its path (`folder` + "/" + name).
    virtual Result<FolderListing> list(std::string_view folder) const = 0;
    // Names the source in messages ("book/", "swf/story/story_1.llb").
    virtual std::string describe() const = 0;
};

using FileSourcePtr = std::shared_ptr<const FileSource>;

inline std::string_view as_text(const Bytes& b) {
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

}  // namespace llyfr
