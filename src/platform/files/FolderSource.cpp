/*
 * Reads, tests and lists what lies below a folder on disk, and reads single files by full path.
 * Relative paths pass through `_guard`, which hands back an open descriptor; the type, size and
 * content of a file being read are then asked of that descriptor, not of the name again. Both
 * reading functions end in `read_open_file` and so share its checks and messages. The lister parts
 * what it finds into entries a caller can use and names it refuses, with the reason for each.
 */
#include "platform/files/FolderSource.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace llyfr {

namespace {

// `shown` is only for messages. The size is taken once from the open descriptor: a file that grows
// afterwards is cut at that size, one that shrinks gives what was still there.
Result<Bytes> read_open_file(const UniqueFd& fd, const std::string& shown, size_t max_bytes) {
    using R = Result<Bytes>;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return R::failure(shown + ": " + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return R::failure(shown + " is a folder, not a file");
    if (!S_ISREG(st.st_mode)) return R::failure(shown + " is not a regular file");
    // Tested before the buffer is made, so an oversized file costs no memory; exactly `max_bytes`
    // still passes.
    if (static_cast<unsigned long long>(st.st_size) > max_bytes)
        return R::failure(shown + " is " + std::to_string(st.st_size) + " bytes, more than the limit of " +
                          std::to_string(max_bytes));
    Bytes out(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::read(fd.get(), out.data() + got, out.size() - got);
        // A signal broke in before any byte came: the same read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return R::failure(shown + " cannot be read: " + std::strerror(errno));
        // End of file before the expected size; the surplus of `out` is cut off below.
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    out.resize(got);  // the file shrank while being read
    return out;
}

// Non-blocking: a FIFO or device put where a file should be must not hang the read.
constexpr int READ_FLAGS = O_RDONLY | O_NONBLOCK | O_NOCTTY;

}  // namespace

Result<Bytes> read_whole_file(const std::string& full_path, size_t max_bytes) {
    UniqueFd fd(::open(full_path.c_str(), READ_FLAGS | O_CLOEXEC));
    if (!fd) {
        if (errno == ENOENT) return Result<Bytes>::failure(full_path + " does not exist");
        return Result<Bytes>::failure(full_path + " cannot be opened: " + std::strerror(errno));
    }
    return read_open_file(fd, full_path, max_bytes);
}

// Opened through the guard: the file read is the file checked.
Result<Bytes> FolderSource::read(std::string_view path, size_t max_bytes) const {
    auto fd = _guard.open(path, READ_FLAGS);
    if (!fd) return Result<Bytes>::failure(fd.error());
    return read_open_file(*fd, _guard.root() + "/" + std::string(path), max_bytes);
}

namespace {
// O_PATH needs no read permission on the target, so an unreadable file still counts as a file.
// Each failure, a refused path included, comes out as false.
bool has_mode(const PathGuard& guard, std::string_view path, mode_t kind) {
    auto fd = guard.open(path, O_PATH);
    struct stat st {};
    return fd && ::fstat(fd->get(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}
}  // namespace

bool FolderSource::is_file(std::string_view path) const { return has_mode(_guard, path, S_IFREG); }

bool FolderSource::is_folder(std::string_view path) const { return has_mode(_guard, path, S_IFDIR); }

}  // namespace llyfr

namespace llyfr {

namespace {
struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};
}  // namespace

Result<FolderListing> FolderSource::list(std::string_view folder) const {
    using R = Result<FolderListing>;
    std::string base;
    UniqueFd fd;
    // The empty path means the root itself, which `normalise_relative_path` would refuse, so it is
    // opened directly.
    if (folder.empty()) {
        fd.reset(::open(_guard.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd) return R::failure("folder " + _guard.root() + " cannot be opened: " + std::strerror(errno));
    } else {
        auto norm = normalise_relative_path(folder);
        if (!norm) return R::failure(norm.error());
        base = *norm;
        auto opened = _guard.open(base, O_RDONLY | O_DIRECTORY);
        if (!opened) {
            if (is_file(base)) return R::failure(_guard.root() + "/" + base + " is a file, not a folder");
            return R::failure(opened.error());
        }
        fd = std::move(*opened);
    }
    // The stream takes over a duplicate; `fd` stays for looking at each entry.
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0)));
    if (!dir) return R::failure(_guard.root() + "/" + base + " cannot be listed: " + std::strerror(errno));

    FolderListing out;
    for (;;) {
        // `readdir` returns null both at the end and on an error; only errno, cleared first, tells
        // them apart.
        errno = 0;
        const dirent* e = ::readdir(dir.get());
        if (!e) {
            if (errno != 0)
                return R::failure(_guard.root() + "/" + base + " cannot be listed: " + std::strerror(errno));
            break;
        }
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = base.empty() ? name : base + "/" + name;
        // A name that no path can address ("a\\b", "c:x" at the top) is never read.
        if (auto norm = normalise_relative_path(path); !norm) {
            out.refused.push_back({name, norm.error()});
            continue;
        }
        struct stat st {};
        if (::fstatat(fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone since
        const bool link = S_ISLNK(st.st_mode);
        // The guard follows the link and refuses a target outside the root. `st` is then
        // overwritten with the target's data, so the type tested below is the target's, while
        // `link` still records that the name was a link.
        if (link) {
            auto target = _guard.open(path, O_PATH);
            if (!target) {
                out.refused.push_back({name, target.error()});
                continue;
            }
            if (::fstat(target->get(), &st) != 0) continue;
        }
        if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
            out.entries.push_back({name, S_ISDIR(st.st_mode), link});
        else
            out.refused.push_back({name, "is neither a file nor a folder"});
    }
    // `readdir` gives names in no set order; sorting makes the listing repeatable.
    std::sort(out.entries.begin(), out.entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
    std::sort(out.refused.begin(), out.refused.end(), [](auto& a, auto& b) { return a.name < b.name; });
    return out;
}

}  // namespace llyfr
