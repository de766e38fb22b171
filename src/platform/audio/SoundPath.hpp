#pragma once
// Sound files named by book data are paths relative to the book folder. A path that is
// absolute, climbs out with "..", or holds a backslash or NUL byte is refused, and so is one
// whose existing part leads outside the folder through a symbolic link.

#include <optional>
#include <string>
#include <string_view>

namespace llyfr {

// The full path of `relative` inside `root`, or nothing with the reason in `why`.
std::optional<std::string> sound_file_path(const std::string& root, std::string_view relative,
                                           std::string* why = nullptr);

}  // namespace llyfr
