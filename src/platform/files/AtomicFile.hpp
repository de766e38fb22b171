#pragma once
// Files written whole or not at all: the bytes go to a fresh temporary in the target's folder and
// are flushed to disk before a rename (or a link) gives them the target's name, so a crash leaves
// the old file or the new one, never part of one.

#include <cstdint>
#include <span>
#include <string>

#include "platform/core/Result.hpp"

namespace llyfr {

struct Temporary {
    // "<stem>.tmp-<pid>-<n>", n counted in this process.
    std::string name;
    // The errno of the step that failed; 0 once the bytes are written and flushed.
    int error = 0;
    // False when the file could not be made at all.
    bool created = false;
};

// Writes `bytes` to a new temporary in the open folder `dir` (never one that is there already,
// nor through a link). One that could not be written whole is removed again.
Temporary write_temporary(int dir, const std::string& stem, std::span<const uint8_t> bytes);

// Flushes the folder's own entries (a rename or a link in it) to disk. `dir` may be an O_PATH
// descriptor.
void sync_folder(int dir);

// Makes or replaces the file at `path` through a temporary beside it. The failure is the
// system's reason (strerror).
Result<Done> replace_file(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace llyfr
