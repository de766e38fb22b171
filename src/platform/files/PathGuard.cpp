#include "platform/files/PathGuard.hpp"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

namespace llyfr {

Result<std::string> normalise_relative_path(std::string_view path) {
    using R = Result<std::string>;
    if (path.empty()) return R::failure("empty path");
    if (path.find('\0') != std::string_view::npos) return R::failure("path holds a NUL byte");
    if (path.find('\\') != std::string_view::npos)
        return R::failure("path \"" + std::string(path) + "\" holds a backslash");
    if (path.front() == '/') return R::failure("path \"" + std::string(path) + "\" is absolute");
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

bool inside(const std::string& real, const std::string& root_real) {
    if (real == root_real) return true;
    if (root_real == "/") return !real.empty() && real.front() == '/';
    return real.size() > root_real.size() && real.compare(0, root_real.size(), root_real) == 0 &&
           real[root_real.size()] == '/';
}
}  // namespace

PathGuard::PathGuard(std::string root) : _root(std::move(root)) {
    while (_root.size() > 1 && _root.back() == '/') _root.pop_back();
}

Result<std::string> PathGuard::resolve(std::string_view relative) const {
    using R = Result<std::string>;
    if (_root.empty()) return R::failure("no folder to read \"" + std::string(relative) + "\" from");
    auto norm = normalise_relative_path(relative);
    if (!norm) return R::failure(norm.error());
    std::string full = _root + "/" + *norm;
    // The root is resolved at every call: it may be made (or moved) after this guard.
    std::string root_real = real_path(_root);
    if (root_real.empty()) return R::failure("folder " + _root + " does not exist");
    std::string probe = full;
    struct stat st {};
    while (::lstat(probe.c_str(), &st) != 0) {
        auto slash = probe.rfind('/');
        if (slash == std::string::npos || slash < _root.size()) {
            probe = _root;
            break;
        }
        probe.resize(slash);
    }
    std::string real = real_path(probe);
    if (real.empty() || !inside(real, root_real))
        return R::failure("path \"" + std::string(relative) + "\" leads outside " + _root +
                          " through a link");
    return full;
}

}  // namespace llyfr
