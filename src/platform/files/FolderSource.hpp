#pragma once
// Files of a folder on disk. Only regular files are read (a named pipe would block), and a
// path may not lead outside the folder, also not through a symbolic link.

#include "platform/files/FileSource.hpp"
#include "platform/files/PathGuard.hpp"

namespace llyfr {

class FolderSource : public FileSource {
public:
    explicit FolderSource(std::string root) : _guard(std::move(root)) {}
    Result<Bytes> read(std::string_view path, size_t max_bytes = DEFAULT_MAX_BYTES) const override;
    bool is_file(std::string_view path) const override;
    bool is_folder(std::string_view path) const override;
    // Links are followed as `read` follows them: one whose target lies outside the folder is
    // refused, and so is one that leads nowhere.
    Result<FolderListing> list(std::string_view folder) const override;
    std::string describe() const override { return _guard.root(); }

    const std::string& root() const { return _guard.root(); }
    const PathGuard& guard() const { return _guard; }
    // The full path on disk with its links resolved, or why the path is refused. Reading through
    // `read` is safer: it opens what it checked.
    Result<std::string> full_path(std::string_view path) const { return _guard.resolve(path); }

private:
    PathGuard _guard;
};

// Reads a whole regular file from disk by its full path, refusing more than `max_bytes`.
Result<Bytes> read_whole_file(const std::string& full_path, size_t max_bytes);

}  // namespace llyfr
