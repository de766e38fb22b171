/*
 * Puts bytes on disk under a name of their own first and gives them the target's name afterwards.
 * write_temporary fills and flushes the new file, the caller renames it, and sync_folder then
 * flushes the folder. replace_file runs that sequence for a plain path, keeping the folder open so
 * that each step works in the same one.
 */
#include "platform/files/AtomicFile.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/files/UniqueFd.hpp"

namespace llyfr {

namespace {

// Atomic, so two threads writing at once get different numbers; the process id in the name keeps
// processes apart.
std::atomic<unsigned> g_temp_counter{0};

// One write may take only part of the bytes: if 4 of 10 are taken, p moves on by 4 and n becomes
// 6. Empty input succeeds without a call.
bool write_all(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

Temporary write_temporary(int dir, const std::string& stem, std::span<const uint8_t> bytes) {
    Temporary t;
    t.name = stem + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(g_temp_counter++);
    int fd = ::openat(dir, t.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        t.error = errno;
        return t;
    }
    t.created = true;
    errno = 0;
    // A write that took nothing sets no errno, and still failed.
    if (!write_all(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0) t.error = errno != 0 ? errno : EIO;
    // A failed close counts only when nothing failed before it, so the first reason is kept.
    if (::close(fd) != 0 && t.error == 0) t.error = errno;
    if (t.error != 0) ::unlinkat(dir, t.name.c_str(), 0);
    return t;
}

void sync_folder(int dir) {
    UniqueFd fd(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.get());
}

Result<Done> replace_file(const std::string& path, std::span<const uint8_t> bytes) {
    const size_t slash = path.find_last_of('/');
    // "a.txt" gives "." and "a.txt", "/a.txt" gives "/" and "a.txt", "x/y.txt" gives "x" and
    // "y.txt".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) return Result<Done>::failure(std::strerror(errno));
    Temporary temp = write_temporary(dir.get(), name, bytes);
    int e = temp.error;
    if (e == 0 && ::renameat(dir.get(), temp.name.c_str(), dir.get(), name.c_str()) != 0) {
        // Saved before the unlink, which may change errno. A failed write needs no unlink here, as
        // write_temporary has already removed its file.
        e = errno;
        ::unlinkat(dir.get(), temp.name.c_str(), 0);
    }
    if (e != 0) return Result<Done>::failure(std::strerror(e));
    sync_folder(dir.get());
    return Done{};
}

}  // namespace llyfr
