#pragma once
// Files of a zip archive held in memory or on disk. The archive is never unpacked to disk, so
// entry names cannot write anywhere; entries whose names are absolute, climb with "..", or hold
// backslashes are left out of the index (and counted). Declared sizes are checked against the
// caps before anything is inflated, and reads never inflate more than the entry declares.
//
// Only what a bundle writer makes is read: stored and deflated entries, in one-disk archives
// without ZIP64 or encryption; anything else is refused with a message naming the entry.
// Reads may run on several threads at once: they share nothing but the archive's bytes.

#include <map>
#include <memory>

#include "platform/files/FileSource.hpp"
#include "platform/files/UniqueFd.hpp"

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
    struct Entry {
        uint64_t header_offset;  // of the entry's local header
        uint32_t packed_size;
        uint32_t size;
        uint32_t crc;
        uint16_t method;
        uint16_t flags;
    };
    ZipSource() = default;
    static Result<std::shared_ptr<ZipSource>> index(std::shared_ptr<ZipSource> z, ZipLimits limits);
    // `len` bytes at `offset`: a view into the held bytes, or read from the file into `scratch`.
    // Null when the range is not inside the archive or the file no longer holds it.
    const uint8_t* fetch(uint64_t offset, size_t len, Bytes& scratch) const;
    // Copies `len` bytes at `offset` into `out`; false as for fetch.
    bool copy(uint64_t offset, size_t len, uint8_t* out) const;
    Result<Bytes> unpack(const std::string& name, const Entry& e) const;

    std::string _name;
    std::shared_ptr<const Bytes> _bytes;  // the zip's bytes, when held in memory
    UniqueFd _fd;                         // or the zip file, read with pread (no shared offset)
    uint64_t _size = 0;                   // of the archive
    size_t _max_entry_bytes = 0;
    std::map<std::string, Entry, std::less<>> _entries;
    size_t _refused = 0;
};

}  // namespace llyfr
