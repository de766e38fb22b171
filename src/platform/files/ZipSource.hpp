#pragma once
// Files of a zip archive held in memory or on disk. The archive is never unpacked to disk, so
// entry names cannot write anywhere; entries whose names are absolute, climb with "..", or hold
// backslashes are left out of the index (and counted). Declared sizes are checked against the
// caps before anything is inflated, and reads never inflate more than the entry declares.

#include <map>
#include <memory>
#include <mutex>

#include "platform/files/FileSource.hpp"

namespace llyfr {

struct ZipLimits {
    size_t max_entries = 10000;
    size_t max_entry_bytes = size_t{64} << 20;
    size_t max_total_bytes = size_t{256} << 20;
};

class ZipSource : public FileSource {
public:
    ~ZipSource() override;
    // `name` is used in messages.
    static Result<std::shared_ptr<ZipSource>> open_bytes(std::shared_ptr<const Bytes> bytes, std::string name,
                                                         ZipLimits limits = {});
    static Result<std::shared_ptr<ZipSource>> open_file(const std::string& path, ZipLimits limits = {});

    Result<Bytes> read(std::string_view path, size_t max_bytes = DEFAULT_MAX_BYTES) const override;
    bool is_file(std::string_view path) const override;
    bool is_folder(std::string_view path) const override;
    // Folders are those the indexed entries' names hold; an archive's empty folder is not one.
    Result<FolderListing> list(std::string_view folder) const override;
    std::string describe() const override { return _name; }

    size_t entry_count() const { return _entries.size(); }
    // Entries left out because of their names.
    size_t refused_entries() const { return _refused; }

private:
    struct Handle;
    ZipSource() = default;
    static Result<std::shared_ptr<ZipSource>> index(std::shared_ptr<ZipSource> z, ZipLimits limits);

    std::string _name;
    std::shared_ptr<const Bytes> _bytes;  // the zip's bytes, when held in memory
    std::unique_ptr<Handle> _zip;
    mutable std::mutex _mutex;  // libzip handles are not safe across threads
    struct Entry {
        uint64_t index;
        uint64_t size;
    };
    std::map<std::string, Entry, std::less<>> _entries;
    size_t _refused = 0;
};

}  // namespace llyfr
