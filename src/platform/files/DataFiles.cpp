/*
 * Reads, writes and removes files in one private folder through a shared FolderSource. Its guard
 * turns a relative path into an opened parent folder and a last name, and both write_atomic and
 * remove work from that pair. A write makes the root, opens the parent, fills a temporary, renames
 * it and flushes the folder, in that order. write_atomic_async runs the same steps on a worker.
 */
#include "platform/files/DataFiles.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/files/AtomicFile.hpp"
#include "platform/time/Scheduler.hpp"

namespace llyfr {

namespace {
// Makes each folder on the way, outermost first: "/a/b" tries "/a" at the second slash and "/a/b"
// at the end. The empty text before a leading slash is skipped, and a name that exists already is
// accepted. On failure errno is left for the caller's message.
bool make_folders(const std::string& path) {
    std::string at;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!at.empty() && ::mkdir(at.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
        if (i < path.size()) at += path[i];
    }
    return true;
}

}  // namespace

DataFiles::DataFiles(std::string root) : _source(std::make_shared<FolderSource>(std::move(root))) {}

std::string DataFiles::default_root(const std::string& book_id) {
    std::string base;
    // A relative or empty XDG_DATA_HOME is ignored. With "/d" and the book id "b" the result is
    // "/d/llyfr/b".
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/')
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::string(h) + "/.local/share";
    else
        base = "/tmp";
    return base + "/llyfr/" + book_id;
}

Result<Done> DataFiles::write_atomic(std::string_view path, const Bytes& bytes) const {
    using R = Result<Done>;
    if (root().empty()) return R::failure("no data folder is set");
    if (!make_folders(root()))
        return R::failure("data folder " + root() + " cannot be made: " + std::strerror(errno));
    // Every step works from the opened folder, so a link put on the way meanwhile cannot send
    // the file (or the folders made for it) elsewhere.
    auto parent = _source->guard().open_parent(path, true);
    if (!parent) return R::failure(parent.error());
    const int dir = parent->folder.get();
    const std::string& name = parent->name;
    const std::string full = parent->real_path + "/" + name;
    struct stat st {};
    // A target that is not there yet passes, since the lookup fails. A link is looked at itself,
    // not what it points to, so links are refused along with folders and devices.
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
        return R::failure(full + " is not a regular file; not overwritten");
    Temporary temp = write_temporary(dir, name, bytes);
    // Failing to create is told apart so that the message names the temporary; later failures name
    // the target.
    if (!temp.created)
        return R::failure(parent->real_path + "/" + temp.name +
                          " cannot be created: " + std::strerror(temp.error));
    int error = temp.error;
    if (error == 0 && ::renameat(dir, temp.name.c_str(), dir, name.c_str()) != 0) {
        error = errno;
        ::unlinkat(dir, temp.name.c_str(), 0);
    }
    if (error != 0) return R::failure(full + " cannot be written: " + std::strerror(error));
    // The rename itself is on disk only once the folder is flushed.
    sync_folder(dir);
    return Done{};
}

Connection DataFiles::write_atomic_async(Scheduler& scheduler, std::string path, Bytes bytes,
                                         std::function<void(Result<Done>)> done) const {
    // Filled by the worker and read by the completion after it. If it is still empty then, `done`
    // gets a failure instead of a result.
    auto result = std::make_shared<std::optional<Result<Done>>>();
    // Held by pointer, so copying the job does not copy the bytes.
    auto job_bytes = std::make_shared<Bytes>(std::move(bytes));
    DataFiles copy(*this);  // shares the folder: it outlives the job even if this object does not
    return scheduler.run_in_background(
        [copy, path = std::move(path), job_bytes, result] {
            result->emplace(copy.write_atomic(path, *job_bytes));
        },
        [result, done = std::move(done)] {
            if (done) done(result->has_value() ? **result : Result<Done>::failure("write was not run"));
        });
}

// Succeeds when the file is already gone, so removing twice is no error.
Result<Done> DataFiles::remove(std::string_view path) const {
    auto parent = _source->guard().open_parent(path, false);
    if (!parent) {
        // A folder on the way that is not there holds nothing to remove.
        if (_source->full_path(path)) return Done{};
        return Result<Done>::failure(parent.error());
    }
    // Without a flag for folders, unlinkat refuses one, and that comes back as a failure.
    if (::unlinkat(parent->folder.get(), parent->name.c_str(), 0) != 0 && errno != ENOENT)
        return Result<Done>::failure(parent->real_path + "/" + parent->name +
                                     " cannot be removed: " + std::strerror(errno));
    return Done{};
}

}  // namespace llyfr
