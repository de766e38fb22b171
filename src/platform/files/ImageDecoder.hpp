#pragma once
// Decodes PNG, JPEG, GIF and BMP bytes into an Image. The size is read from the header first
// and anything above Image::MAX_SIDE on a side is refused before pixels are allocated. Safe to
// call on worker threads.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/Result.hpp"
#include "platform/display/Image.hpp"

namespace llyfr {

// `name` is used in messages.
Result<Image> decode_image(const std::uint8_t* data, size_t size, std::string_view name);

}  // namespace llyfr
