/*
 * Turns the bytes of an image file into an Image. `decode_image` picks the decoder by content, not
 * by `name`: bytes with the PNG signature go to `decode_png`, the rest to stb_image in
 * `decode_other`, which checks the size and converts the pixels itself.
 */
#include "platform/files/ImageDecoder.hpp"

#include <stb_image.h>

#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "platform/render/Png.hpp"

namespace llyfr {

namespace {
bool is_png(const uint8_t* d, size_t n) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return n >= 8 && std::memcmp(d, sig, 8) == 0;
}

std::string too_large(std::string_view name, uint64_t w, uint64_t h) {
    return std::string(name) + " is " + std::to_string(w) + " x " + std::to_string(h) +
           " pixels, more than the limit of " + std::to_string(Image::MAX_SIDE) + " on a side";
}

Result<Image> decode_other(const uint8_t* data, size_t size, std::string_view name) {
    // stb_image takes the length as an int, so a larger size would not survive the cast.
    if (size > static_cast<size_t>(INT32_MAX))
        return Result<Image>::failure(std::string(name) + " is too large");
    int w = 0, h = 0, comp = 0;
    auto len = static_cast<int>(size);
    if (!stbi_info_from_memory(data, len, &w, &h, &comp))
        return Result<Image>::failure(std::string(name) + " is not an image this program reads (" +
                                      stbi_failure_reason() + ")");
    if (w <= 0 || h <= 0) return Result<Image>::failure(std::string(name) + " is an empty image");
    if (w > Image::MAX_SIDE || h > Image::MAX_SIDE) return Result<Image>::failure(too_large(name, w, h));
    // The 4 asks for RGBA whatever the file holds; `comp` gets the file's own channel count.
    std::unique_ptr<stbi_uc, void (*)(void*)> px(stbi_load_from_memory(data, len, &w, &h, &comp, 4),
                                                 stbi_image_free);
    if (!px)
        return Result<Image>::failure(std::string(name) + " cannot be decoded (" + stbi_failure_reason() +
                                      ")");
    Image img(w, h);
    const stbi_uc* p = px.get();
    size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    uint32_t* dst = img.data();
    for (size_t i = 0; i < count; ++i, p += 4) {
        uint32_t a = p[3];
        // Premultiplies, rounding to the nearest: 101 at alpha 128 gives (12928 + 127) / 255 = 51,
        // where plain division would give 50. Alpha lands in the top byte, then red, green and
        // blue.
        auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
        dst[i] = (a << 24) | (pm(p[0]) << 16) | (pm(p[1]) << 8) | pm(p[2]);
    }
    img.touch();
    return img;
}
}  // namespace

Result<Image> decode_image(const uint8_t* data, size_t size, std::string_view name) {
    if (!data || size == 0) return Result<Image>::failure(std::string(name) + " is empty");
    if (is_png(data, size)) {
        // The PNG reader checks the header's size before it decodes.
        return decode_png(std::span<const uint8_t>(data, size), std::string(name));
    }
    return decode_other(data, size, name);
}

}  // namespace llyfr
