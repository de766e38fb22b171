#pragma once
// An image kept compressed: its size and its premultiplied pixels as one zstd frame (level 1).
// Book artwork has large flat areas, so a full-size page picture (3 MiB as pixels) packs to a
// few hundred KB or less, and unpacks in about a millisecond: quick enough to do on the frame
// that first needs the pixels again. A value type.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/display/Image.hpp"

namespace llyfr {

class PackedImage {
public:
    PackedImage() = default;
    // Any image; an empty one packs to no bytes. So does one that zstd cannot pack (only for
    // lack of memory; logged): failed() tells, and such a pack unpacks white.
    static PackedImage pack(const Image& image);
    // What pack() of Image(width, height, fill) unpacks to, made a row at a time: no pixels of
    // the whole size are ever made (a page's neighbours show white until their pictures come).
    static PackedImage solid(int width, int height, Color fill);
    // Bytes as pack() made them (kept or sent elsewhere); they are checked only by unpack().
    static PackedImage from_bytes(int width, int height, std::vector<uint8_t> bytes);

    // The bytes say, without unpacking, that they hold pixels of this size (a first check of
    // bytes kept elsewhere: unpack() still checks the rest).
    bool declares_its_size() const;

    // The pixels again, exactly as they were packed. Bytes that do not unpack to this size
    // (damaged, cut short) give an opaque white image of the packed size and one log line.
    Image unpack() const;

    int width() const { return _width; }
    int height() const { return _height; }
    bool empty() const { return _width <= 0 || _height <= 0; }
    bool failed() const { return !empty() && _bytes.empty(); }
    // The compressed pixels.
    const std::vector<uint8_t>& bytes() const { return _bytes; }
    // Memory held, in bytes.
    size_t byte_size() const { return _bytes.size(); }

private:
    int _width = 0;
    int _height = 0;
    std::vector<uint8_t> _bytes;
};

}  // namespace llyfr
