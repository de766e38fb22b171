#pragma once
// A folder of a benchmark's own under the temporary folder (its data folder, scripts, logs),
// removed with everything in it when it goes.

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace llyfr::bench {

struct Scratch {
    std::filesystem::path dir;

    Scratch() {
        std::string path = (std::filesystem::temp_directory_path() / "llyfr-bench-XXXXXX").string();
        if (!::mkdtemp(path.data())) throw std::runtime_error("no temporary folder for " + path);
        dir = path;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
};

}  // namespace llyfr::bench
