#include "platform/files/FolderSource.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace llyfr {

namespace {

Result<Bytes> read_open_file(const UniqueFd& fd, const std::string& shown, size_t max_bytes) {
    using R = Result<Bytes>;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return R::failure(shown + ": " + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return R::failure(shown + " is a folder, not a file");
    if (!S_ISREG(st.st_mode)) return R::failure(shown + " is not a regular file");
    if (static_cast<unsigned long long>(st.st_size) > max_bytes)
        return R::failure(shown + " is " + std::to_string(st.st_size) + " bytes, more than the limit of " +
                          std::to_string(max_bytes));
    Bytes out(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::read(fd.get(), out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return R::failure(shown + " cannot be read: " + std::strerror(errno));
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
bool has_mode(const PathGuard& guard, std::string_view path, mode_t kind) {
    auto fd = guard.open(path, O_PATH);
    struct stat st {};
    return fd && ::fstat(fd->get(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}
}  // namespace

bool FolderSource::is_file(std::string_view path) const { return has_mode(_guard, path, S_IFREG); }

bool FolderSource::is_folder(std::string_view path) const { return has_mode(_guard, path, S_IFDIR); }

}  // namespace llyfr
