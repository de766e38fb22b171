/*
 * Flattens an image onto white and compresses it in memory with stb. The encoder delivers its
 * output through a callback that gathers it in one vector. Writing a file starts after encoding
 * has finished, so an empty image leaves the target path untouched.
 */
#include "platform/render/Jpeg.hpp"

#include <stb_image_write.h>

#include <algorithm>

#include "platform/files/AtomicFile.hpp"

namespace llyfr {

namespace {
// The encoder calls this repeatedly, so each chunk goes after the earlier ones; `context` is the
// output vector.
void append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

std::vector<uint8_t> encode_jpeg(const Image& image, int quality) {
    std::vector<uint8_t> out;
    if (image.empty()) return out;
    const int w = image.width(), h = image.height();
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Premultiplied: white shows through by what alpha leaves.
            const uint32_t p = image.pixel(x, y);
            const uint32_t a = p >> 24;
            uint8_t* d = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            // A premultiplied channel is at most alpha, so the sum stays within 255. Red at alpha
            // 128 is stored as 128, 0, 0 and becomes 255, 127, 127.
            d[0] = static_cast<uint8_t>(((p >> 16) & 0xff) + (255 - a));
            d[1] = static_cast<uint8_t>(((p >> 8) & 0xff) + (255 - a));
            d[2] = static_cast<uint8_t>((p & 0xff) + (255 - a));
        }
    stbi_write_jpg_to_func(&append, &out, w, h, 3, rgb.data(), std::clamp(quality, 1, 100));
    return out;
}

Result<Done> write_jpeg(const Image& image, const std::string& path, int quality) {
    auto bytes = encode_jpeg(image, quality);
    if (bytes.empty()) return Result<Done>::failure("JPEG " + path + ": nothing to write (an empty image)");
    if (auto written = replace_file(path, bytes); !written)
        return Result<Done>::failure("JPEG " + path + ": cannot write it (" + written.error() + ")");
    return Done{};
}

}  // namespace llyfr
