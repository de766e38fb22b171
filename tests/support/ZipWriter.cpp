/*
 * Builds a zip archive in memory, in one pass over the entries. Each entry's local header, name
 * and body go straight to the output, while its matching central directory record gathers in a
 * second buffer. That buffer is appended after the last entry, followed by the end record that
 * locates it. Numbers go through the little-endian helpers, whatever the host's byte order.
 */
#include "ZipWriter.hpp"

namespace llyfr::test {

namespace {
uint32_t crc32(const std::string& s) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : s) {
        c ^= b;
        // The mask is all ones when the low bit is set and zero otherwise, so the polynomial is
        // applied without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}
void u16(std::vector<uint8_t>& o, uint32_t v) {
    o.push_back(static_cast<uint8_t>(v));
    o.push_back(static_cast<uint8_t>(v >> 8));
}
void u32(std::vector<uint8_t>& o, uint32_t v) {
    u16(o, v & 0xFFFF);
    u16(o, v >> 16);
}
}  // namespace

std::vector<uint8_t> write_zip(const std::vector<ZipEntry>& entries) {
    std::vector<uint8_t> out, central;
    for (auto& e : entries) {
        // Taken before the local header is written, since the central record must point at that
        // header's first byte.
        uint32_t offset = static_cast<uint32_t>(out.size());
        uint32_t crc = crc32(e.data);
        bool deflated = e.declared_size.has_value();
        std::string body = e.data;
        if (deflated) {
            // One final stored block: 0x01, length, its complement, the bytes.
            uint32_t n = static_cast<uint32_t>(e.data.size());
            // The length fields hold 16 bits, so the data must not exceed 65535 bytes. For "abc"
            // the prefix is 01 03 00 FC FF, making a body of 8 bytes.
            body = std::string{1, static_cast<char>(n & 0xFF), static_cast<char>(n >> 8),
                               static_cast<char>(~n & 0xFF), static_cast<char>((~n >> 8) & 0xFF)} +
                   e.data;
        }
        uint32_t method = deflated ? 8 : 0;
        uint32_t csize = static_cast<uint32_t>(body.size());
        // Only this size can differ from the data; the checksum and compressed size stay true.
        uint32_t size = e.declared_size.value_or(static_cast<uint32_t>(e.data.size()));
        u32(out, 0x04034b50);
        u16(out, 20);
        u16(out, 0);
        u16(out, method);
        u16(out, 0);
        u16(out, 0x21);
        u32(out, crc);
        u32(out, csize);
        u32(out, size);
        u16(out, static_cast<uint32_t>(e.name.size()));
        u16(out, 0);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), body.begin(), body.end());

        u32(central, 0x02014b50);
        u16(central, 20);
        u16(central, 20);
        u16(central, 0);
        u16(central, method);
        u16(central, 0);
        u16(central, 0x21);
        u32(central, crc);
        u32(central, csize);
        u32(central, size);
        u16(central, static_cast<uint32_t>(e.name.size()));
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u32(central, 0);
        u32(central, offset);
        central.insert(central.end(), e.name.begin(), e.name.end());
    }
    // Read before the directory is appended, or it would point past it. With no entries it is 0
    // and the result is just the 22-byte end record.
    uint32_t cd_offset = static_cast<uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    u32(out, 0x06054b50);
    u16(out, 0);
    u16(out, 0);
    u16(out, static_cast<uint32_t>(entries.size()));
    u16(out, static_cast<uint32_t>(entries.size()));
    u32(out, static_cast<uint32_t>(central.size()));
    u32(out, cd_offset);
    u16(out, 0);
    return out;
}

}  // namespace llyfr::test
