#pragma once
// The private data folder that lasts between runs (cached downloads, saved state): the XDG
// data home's llyfr/<book id>/, or the folder the run names. Every path is checked against the
// folder. Writes are atomic: the bytes go to a temporary file in the same folder, which is
// flushed to disk and renamed over the target, so a crash leaves the old file or the new one,
// never half of one.

#include <functional>
#include <memory>

#include "platform/core/Connection.hpp"
#include "platform/files/FileSource.hpp"
#include "platform/files/FolderSource.hpp"

namespace llyfr {

class Scheduler;

class DataFiles {
public:
    explicit DataFiles(std::string root);
    // $XDG_DATA_HOME/llyfr/<book id>, or ~/.local/share/llyfr/<book id>.
    static std::string default_root(const std::string& book_id);

    const std::string& root() const { return _source->root(); }
    const std::shared_ptr<const FolderSource>& source() const { return _source; }
    Result<Bytes> read(std::string_view path, size_t max_bytes = FileSource::DEFAULT_MAX_BYTES) const {
        return _source->read(path, max_bytes);
    }
    bool is_file(std::string_view path) const { return _source->is_file(path); }

    // Writes now (folders on the way are made); returns when the data is on disk.
    Result<Done> write_atomic(std::string_view path, const Bytes& bytes) const;
    // Writes on a worker thread; `done` runs on the main thread in a later tick, unless the
    // result is disconnected first (the write still happens).
    Connection write_atomic_async(Scheduler& scheduler, std::string path, Bytes bytes,
                                  std::function<void(Result<Done>)> done) const;
    Result<Done> remove(std::string_view path) const;

private:
    std::shared_ptr<const FolderSource> _source;
};

}  // namespace llyfr
