#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace llyfr::test {

// The whole file as bytes in a string; empty when it cannot be read.
inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TempFolder {
public:
    TempFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "llyfr-test-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        _path = ::mkdtemp(buf.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return _path; }
    std::string operator/(const std::string& rel) const { return _path + "/" + rel; }

    // Writes a file (folders on the way are made) and returns its full path.
    std::string write(const std::string& rel, const std::string& bytes) const {
        std::filesystem::path p = _path + "/" + rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    std::string write(const std::string& rel, const std::vector<uint8_t>& bytes) const {
        return write(rel, std::string(bytes.begin(), bytes.end()));
    }

private:
    std::string _path;
};

}  // namespace llyfr::test
