/*
 * Holds a descriptor, or -1 for none, and passes it on by move, which leaves -1 behind so that
 * only one owner closes it.
 */
#pragma once
// A move-only owner of a file descriptor, closed when dropped.

#include <unistd.h>

#include <utility>

namespace llyfr {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : _fd(fd) {}
    UniqueFd(UniqueFd&& o) noexcept : _fd(std::exchange(o._fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept {
        // A move onto itself would otherwise close the descriptor and lose it.
        if (this != &o) {
            reset();
            _fd = std::exchange(o._fd, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return _fd; }
    // 0 is a valid descriptor, so only negative values mean none.
    explicit operator bool() const { return _fd >= 0; }
    void reset(int fd = -1) {
        if (_fd >= 0) ::close(_fd);
        _fd = fd;
    }

private:
    int _fd = -1;
};

}  // namespace llyfr
