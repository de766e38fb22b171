#pragma once
// JPEG files of images (icons and fallbacks made by the book's tools). JPEG keeps no alpha:
// the image is laid on white first.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Result.hpp"
#include "platform/display/Image.hpp"

namespace llyfr {

// Baseline JPEG bytes; `quality` 1..100. Same pixels, same bytes. Empty for an empty image.
std::vector<uint8_t> encode_jpeg(const Image& image, int quality = 90);
// Writes atomically (a temporary file renamed into place); fails with the reason.
Result<Done> write_jpeg(const Image& image, const std::string& path, int quality = 90);

}  // namespace llyfr
