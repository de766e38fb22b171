/*
 * Checks a relative path in two passes: first as text, resolving "." and ".." without touching the
 * disk, then on the file system, where symbolic links are followed. The path returned is the
 * joined one, not the link-free form used for the check.
 */
#include "platform/audio/SoundPath.hpp"

#include <filesystem>
#include <vector>

namespace llyfr {

namespace fs = std::filesystem;

std::optional<std::string> sound_file_path(const std::string& root, std::string_view relative, std::string* why) {
    auto refuse = [&](const char* reason) -> std::optional<std::string> {
        if (why) *why = "refused path \"" + std::string(relative) + "\": " + reason;
        return std::nullopt;
    };
    if (relative.empty()) return refuse("empty");
    if (relative.find('\0') != std::string_view::npos || relative.find('\\') != std::string_view::npos)
        return refuse("it holds a backslash or a NUL byte");
    if (relative.front() == '/') return refuse("it is absolute");

    std::vector<std::string> parts;
    size_t i = 0;
    // The bound includes the size so that the last part is handled too; an empty part after a
    // trailing slash is skipped. "a/../b" ends as just "b", while "a/../../b" is refused at the
    // second "..", when no part is left to drop.
    while (i <= relative.size()) {
        size_t j = relative.find('/', i);
        if (j == std::string_view::npos) j = relative.size();
        std::string_view part = relative.substr(i, j - i);
        if (part == "..") {
            if (parts.empty()) return refuse("it leads out of the book folder");
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        i = j + 1;
    }
    if (parts.empty()) return refuse("it names no file");

    fs::path base = root.empty() ? fs::path(".") : fs::path(root);
    fs::path full = base;
    for (auto& p : parts) full /= p;

    // A link inside the folder must not lead out of it.
    std::error_code ec;
    fs::path real_root = fs::weakly_canonical(base, ec);
    if (ec) return refuse("the book folder cannot be resolved");
    fs::path real = fs::weakly_canonical(full, ec);
    if (ec) return refuse("it cannot be resolved");
    // Compares whole components: from /books/a, the target /books/ab/x becomes "../ab/x" and is
    // refused, though a plain string prefix test would accept it.
    auto rel = real.lexically_relative(real_root);
    if (rel.empty() || *rel.begin() == "..") return refuse("it leads out of the book folder");
    return full.string();
}

}  // namespace llyfr
