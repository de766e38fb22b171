#pragma once
// PNG files of images (screenshots, saved pictures) and PNG data decoded into images.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Result.hpp"
#include "platform/display/Image.hpp"

namespace llyfr {

// The PNG bytes of an image (straight alpha, as PNG stores it). Same pixels, same bytes.
std::vector<uint8_t> encode_png(const Image& image);
// Writes atomically (a temporary file renamed into place); fails with the reason.
Result<Done> write_png(const Image& image, const std::string& path);
// Fails with a reason naming `source` when the data is not a PNG or is larger than
// Image::MAX_SIDE on a side (checked before any pixels are decoded).
Result<Image> decode_png(std::span<const uint8_t> bytes, const std::string& source);
Result<Image> read_png(const std::string& path);

}  // namespace llyfr
