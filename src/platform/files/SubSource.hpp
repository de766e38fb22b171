#pragma once
// The part of another source below one folder: a bundle folder inside a book, read through the
// book's own source (so it works for a zipped book as well).

#include <optional>

#include "platform/files/FileSource.hpp"

namespace llyfr {

class SubSource : public FileSource {
public:
    // `prefix` is a normalised relative folder path of `base`.
    SubSource(FileSourcePtr base, std::string prefix) : _base(std::move(base)), _prefix(std::move(prefix)) {}
    Result<Bytes> read(std::string_view path, size_t max_bytes = DEFAULT_MAX_BYTES) const override;
    bool is_file(std::string_view path) const override;
    bool is_folder(std::string_view path) const override;
    Result<FolderListing> list(std::string_view folder) const override;
    std::string describe() const override { return _prefix; }

private:
    // The path within the base, or why it is refused (it would climb out of the prefix).
    Result<std::string> join(std::string_view path) const;
    FileSourcePtr _base;
    std::string _prefix;
};

}  // namespace llyfr
