/*
 * Resolves relative paths below a root folder, one component at a time, on open descriptors.
 * `normalise_relative_path` first settles the text alone; `walk` then opens each component inside
 * the folder opened before it and replaces a link by the components of its target. The three
 * public calls that take a path are thin: they run `walk` with a Tail, which decides how the last
 * component and missing ones are treated, and take what they need from the Walk. The guard keeps
 * only the root's path, so no call depends on an earlier one.
 */
#include "platform/files/PathGuard.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace llyfr {

Result<std::string> normalise_relative_path(std::string_view path) {
    using R = Result<std::string>;
    if (path.empty()) return R::failure("empty path");
    // C calls end a string at a NUL, so the path opened would not be the path checked here.
    if (path.find('\0') != std::string_view::npos) return R::failure("path holds a NUL byte");
    if (path.find('\\') != std::string_view::npos)
        return R::failure("path \"" + std::string(path) + "\" holds a backslash");
    if (path.front() == '/') return R::failure("path \"" + std::string(path) + "\" is absolute");
    // Looks at the second character of the whole path: "c:x" and "a:b.png" are refused, "img/c:x"
    // passes.
    if (path.size() >= 2 && path[1] == ':')
        return R::failure("path \"" + std::string(path) + "\" names a drive");
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        std::string_view part = path.substr(i, j - i);
        if (part == "..") {
            if (parts.empty())
                return R::failure("path \"" + std::string(path) + "\" leads outside its folder");
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    // Paths such as "." and "a/.." cancel out to nothing. Refusing them means a success is never
    // an empty string, which `walk` relies on when it takes off the last component.
    if (parts.empty()) return R::failure("path \"" + std::string(path) + "\" names no file");
    std::string out;
    for (auto p : parts) {
        if (!out.empty()) out += '/';
        out += p;
    }
    return out;
}

namespace {

std::string real_path(const std::string& p) {
    std::unique_ptr<char, decltype(&std::free)> r(::realpath(p.c_str(), nullptr), &std::free);
    return r ? std::string(r.get()) : std::string();
}

// Compares text, and wants a "/" right after the root: "/data/book2" is not inside "/data/book". A
// root of "/" already ends in its slash and is handled apart.
bool inside(const std::string& real, const std::string& root_real) {
    if (real == root_real) return true;
    if (root_real == "/") return !real.empty() && real.front() == '/';
    return real.size() > root_real.size() && real.compare(0, root_real.size(), root_real) == 0 &&
           real[root_real.size()] == '/';
}

// The part of absolute `target` below `root` ("" for the root itself), or nothing.
std::optional<std::string> below(const std::string& target, const std::string& root) {
    if (root.empty() || root.front() != '/' || !inside(target, root)) return std::nullopt;
    if (target.size() <= root.size()) return std::string();
    return target.substr(root == "/" ? 1 : root.size() + 1);
}

// Drops empty parts but keeps "." and "..": in a link's target they can only be settled against
// the folders actually walked.
std::deque<std::string> split(std::string_view path) {
    std::deque<std::string> parts;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        if (j > i) parts.emplace_back(path.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

// The target of the link `name` in folder `dir` (`name` empty: `dir` is the link itself).
std::optional<std::string> read_link(int dir, const std::string& name) {
    std::string buf(256, '\0');
    while (buf.size() <= 65536) {
        ssize_t n = ::readlinkat(dir, name.c_str(), buf.data(), buf.size());
        if (n < 0) return std::nullopt;
        // `readlinkat` cuts a long target without saying so; only a result shorter than the buffer
        // is surely whole. Otherwise the buffer is doubled and the link read again.
        if (static_cast<size_t>(n) < buf.size()) {
            buf.resize(static_cast<size_t>(n));
            return buf;
        }
        buf.resize(buf.size() * 2);
    }
    return std::nullopt;
}

std::string join(const std::string& root_real, const std::vector<std::string>& names) {
    std::string out = root_real;
    for (auto& n : names) out += (out.empty() || out.back() != '/' ? "/" : "") + n;
    return out;
}

}  // namespace

struct PathGuard::Walk {
    // What was reached: the target itself, or for the parent walks the folder holding it.
    UniqueFd fd;
    std::string root_real;
    // The path of `fd` below the root's real path, links resolved.
    std::vector<std::string> names;
    // Only when the target may be missing: the components from the first one that is not there.
    std::vector<std::string> missing;
    // The parent walks: the last component.
    std::string name;
};

// Trailing slashes go, because `below` compares the root as text and expects none; the root "/"
// itself is kept.
PathGuard::PathGuard(std::string root) : _root(std::move(root)) {
    while (_root.size() > 1 && _root.back() == '/') _root.pop_back();
}

Result<PathGuard::Walk> PathGuard::walk(std::string_view relative, Tail tail, int flags) const {
    using R = Result<Walk>;
    if (_root.empty()) return R::failure("no folder to read \"" + std::string(relative) + "\" from");
    auto norm = normalise_relative_path(relative);
    if (!norm) return R::failure(norm.error());
    const std::string shown = _root + "/" + *norm;
    auto outside = [&] {
        return R::failure("path \"" + std::string(relative) + "\" leads outside " + _root +
                          " through a link");
    };

    // The root is opened at every call: it may be made (or moved) after this guard.
    UniqueFd root_fd(::open(_root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    Walk w;
    w.root_real = real_path(_root);
    if (!root_fd || w.root_real.empty()) return R::failure("folder " + _root + " does not exist");

    std::deque<std::string> todo = split(*norm);
    const bool parent_walk = tail == Tail::Parent || tail == Tail::MakeParent;
    // The last component is taken off unopened: it may be missing or be a link, and is left for
    // the caller to deal with.
    if (parent_walk) {
        w.name = todo.back();
        todo.pop_back();
    }
    std::vector<UniqueFd> dirs;
    dirs.push_back(std::move(root_fd));
    int links = 0;

    // A link met on the way: its target's components take its place.
    auto follow = [&](std::optional<std::string> target) -> std::optional<R> {
        // Counted over the whole walk, which also ends links that point at each other.
        if (++links > MAX_LINKS)
            return R::failure("path \"" + std::string(relative) + "\" goes through more than " +
                              std::to_string(MAX_LINKS) + " links");
        if (!target || target->empty()) return R::failure(shown + ": a link on the way cannot be read");
        std::deque<std::string> parts;
        if (target->front() == '/') {
            // An absolute target may spell the root with its links resolved or as this guard was
            // given it; either counts as inside.
            auto rel = below(*target, w.root_real);
            if (!rel) rel = below(*target, _root);
            if (!rel) return outside();
            // Such a target starts from the root again: the folders below it are closed and only
            // the root's descriptor stays.
            dirs.resize(1);
            w.names.clear();
            parts = split(*rel);
        } else {
            parts = split(*target);
        }
        // With "c" still to do, a target "x/y" makes the list x, y, c.
        todo.insert(todo.begin(), parts.begin(), parts.end());
        return std::nullopt;
    };

    while (!todo.empty()) {
        std::string name = std::move(todo.front());
        todo.pop_front();
        if (name == ".") continue;
        if (name == "..") {  // only from a link's target: the walk itself is normalised
            if (w.names.empty()) return outside();
            w.names.pop_back();
            dirs.pop_back();
            continue;
        }
        // Decided anew for each component: when the last one is a link, the last part of its
        // target is opened with `flags` instead.
        const bool last = todo.empty() && !parent_walk;
        const int open_flags = (last ? flags : O_PATH | O_DIRECTORY) | O_NOFOLLOW | O_CLOEXEC;
        int dir = dirs.back().get();
        UniqueFd fd(::openat(dir, name.c_str(), open_flags));
        if (!fd) {
            // Saved because `fstatat` and `mkdirat` below set errno too.
            int err = errno;
            struct stat st {};
            // A link refused by O_NOFOLLOW can fail with different errors, so the name itself is
            // looked at instead of `err`.
            if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
                if (auto failed = follow(read_link(dir, name))) return std::move(*failed);
                continue;
            }
            if (err == ENOENT && tail == Tail::MakeParent) {
                // EEXIST means the name was made in between. Either way it goes back on the list
                // and is opened like any other, so a link put there is still checked.
                if (::mkdirat(dir, name.c_str(), 0755) == 0 || errno == EEXIST) {
                    todo.push_front(std::move(name));
                    continue;
                }
                return R::failure("folder " + shown + " cannot be made: " + std::strerror(errno));
            }
            if (err == ENOENT && tail == Tail::MayBeMissing) {
                // Nothing below a missing folder can exist: this component and those after it are
                // kept as plain names.
                w.missing.push_back(std::move(name));
                w.missing.insert(w.missing.end(), todo.begin(), todo.end());
                todo.clear();
                break;
            }
            if (err == ENOENT) return R::failure(shown + " does not exist");
            if (err == ENOTDIR) return R::failure(shown + ": a part of the path is not a folder");
            return R::failure(shown + " cannot be opened: " + std::strerror(err));
        }
        // With O_PATH and O_NOFOLLOW a link opens as itself.
        struct stat st {};
        if ((open_flags & O_PATH) && ::fstat(fd.get(), &st) == 0 && S_ISLNK(st.st_mode)) {
            if (auto failed = follow(read_link(fd.get(), ""))) return std::move(*failed);
            continue;
        }
        w.names.push_back(std::move(name));
        if (last)
            w.fd = std::move(fd);
        else
            dirs.push_back(std::move(fd));
    }

    if (parent_walk || !w.missing.empty()) {
        w.fd = std::move(dirs.back());
    } else if (!w.fd) {
        // The walk ended on a folder (a link's target ending in "." or ".."): open it as asked.
        w.fd.reset(::openat(dirs.back().get(), ".", flags | O_CLOEXEC));
        if (!w.fd) return R::failure(shown + " cannot be opened: " + std::strerror(errno));
    }
    return w;
}

Result<UniqueFd> PathGuard::open(std::string_view relative, int flags) const {
    if (flags & O_CREAT) return Result<UniqueFd>::failure("files are not created through PathGuard::open");
    auto w = walk(relative, Tail::Open, flags);
    if (!w) return Result<UniqueFd>::failure(w.error());
    return std::move(w->fd);
}

Result<PathGuard::Parent> PathGuard::open_parent(std::string_view relative, bool make_folders) const {
    auto w = walk(relative, make_folders ? Tail::MakeParent : Tail::Parent, 0);
    if (!w) return Result<Parent>::failure(w.error());
    return Parent{std::move(w->fd), std::move(w->name), join(w->root_real, w->names)};
}

// With only "a" present, "a/b/c" gives the names {a} and the missing {b, c}, joined below the
// root's real path.
Result<std::string> PathGuard::resolve(std::string_view relative) const {
    auto w = walk(relative, Tail::MayBeMissing, O_PATH);
    if (!w) return Result<std::string>::failure(w.error());
    auto names = std::move(w->names);
    names.insert(names.end(), w->missing.begin(), w->missing.end());
    return join(w->root_real, names);
}

}  // namespace llyfr
