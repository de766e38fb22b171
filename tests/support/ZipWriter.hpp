#pragma once
// Writes zip archives byte by byte, for tests that need archives no packer would make: names
// that climb out with "..", absolute names, sizes that lie. Entries are stored (not deflated).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace llyfr::test {

struct ZipEntry {
    std::string name;
    std::string data;
    // An uncompressed size written into the headers instead of the real one. The data is then
    // written as a deflate stream (of stored blocks), so the headers stay consistent.
    std::optional<uint32_t> declared_size;
};

std::vector<uint8_t> write_zip(const std::vector<ZipEntry>& entries);

}  // namespace llyfr::test
