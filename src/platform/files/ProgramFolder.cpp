/*
 * Reads the /proc/self/exe link and drops its last component, falling back to `argv0` made
 * absolute.
 */
#include "platform/files/ProgramFolder.hpp"

namespace llyfr {

std::filesystem::path program_folder(const char* argv0) {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::absolute(argv0, ec);
    return exe.parent_path();
}

}  // namespace llyfr
