#include "platform/files/FolderSource.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace llyfr {

namespace {
class Fd {
public:
    explicit Fd(int fd) : _fd(fd) {}
    ~Fd() {
        if (_fd >= 0) ::close(_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return _fd; }

private:
    int _fd;
};
}  // namespace

Result<Bytes> read_whole_file(const std::string& full_path, size_t max_bytes) {
    using R = Result<Bytes>;
    // Non-blocking open: a FIFO or device put where a file should be must not hang the read.
    Fd fd(::open(full_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        if (errno == ENOENT) return R::failure(full_path + " does not exist");
        return R::failure(full_path + " cannot be opened: " + std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return R::failure(full_path + ": " + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return R::failure(full_path + " is a folder, not a file");
    if (!S_ISREG(st.st_mode)) return R::failure(full_path + " is not a regular file");
    if (static_cast<unsigned long long>(st.st_size) > max_bytes)
        return R::failure(full_path + " is " + std::to_string(st.st_size) +
                          " bytes, more than the limit of " + std::to_string(max_bytes));
    Bytes out(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::read(fd.get(), out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return R::failure(full_path + " cannot be read: " + std::strerror(errno));
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    out.resize(got);  // the file shrank while being read
    return out;
}

Result<Bytes> FolderSource::read(std::string_view path, size_t max_bytes) const {
    auto full = _guard.resolve(path);
    if (!full) return Result<Bytes>::failure(full.error());
    return read_whole_file(*full, max_bytes);
}

bool FolderSource::is_file(std::string_view path) const {
    auto full = _guard.resolve(path);
    struct stat st {};
    return full && ::stat(full->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderSource::is_folder(std::string_view path) const {
    auto full = _guard.resolve(path);
    struct stat st {};
    return full && ::stat(full->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace llyfr
