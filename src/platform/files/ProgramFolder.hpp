#pragma once
// Where the running program lies, for the files the build puts beside it (build/bin/<program>
// next to build/books and build/share).

#include <filesystem>

namespace llyfr {

// The folder of the running executable; from `argv0` where /proc cannot say.
std::filesystem::path program_folder(const char* argv0);

}  // namespace llyfr
