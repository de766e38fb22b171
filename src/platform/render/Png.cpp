/*
 * Passes PNG data between memory and Cairo through stream callbacks. Writing encodes the whole
 * image first and only then replaces the file; reading loads the whole file and decodes it from
 * memory. decode_png checks the header itself before Cairo sees the data, then repaints Cairo's
 * surface into an Image.
 */
#include "platform/render/Png.hpp"

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/files/AtomicFile.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/CairoHandles.hpp"

namespace llyfr {

namespace {

// Cairo hands over the stream in pieces, in order, so each one goes on the end of the vector.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

struct Reader {
    std::span<const uint8_t> bytes;
    size_t at = 0;
};

// Cairo needs exactly the length it asks for, so a short remainder is an error: with 10 bytes
// left, a request for 12 copies nothing. The subtraction cannot wrap, because `at` moves only
// after this check.
cairo_status_t take(void* closure, unsigned char* data, unsigned int length) {
    auto* r = static_cast<Reader*>(closure);
    if (r->bytes.size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r->bytes.data() + r->at, length);
    r->at += length;
    return CAIRO_STATUS_SUCCESS;
}

// The bytes 00 00 01 2C give 300. Each byte is widened before its shift, since a promoted int
// could overflow at 24 bits.
uint32_t big_endian(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

}  // namespace

std::vector<uint8_t> encode_png(const Image& image) {
    std::vector<uint8_t> out;
    if (image.empty()) return out;
    // Cairo takes only a non-const pointer; the surface borrows the image's pixels and is only
    // read from here.
    CairoSurface s(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.data())), CAIRO_FORMAT_ARGB32,
        image.width(), image.height(), image.stride()));
    // A failed write can leave part of a stream behind; clearing it keeps a truncated PNG from
    // reaching the caller.
    if (cairo_surface_write_to_png_stream(s.get(), append, &out) != CAIRO_STATUS_SUCCESS) out.clear();
    return out;
}

Result<Done> write_png(const Image& image, const std::string& path) {
    auto bytes = encode_png(image);
    if (bytes.empty()) return Result<Done>::failure("PNG " + path + ": nothing to write (an empty image)");
    if (auto written = replace_file(path, bytes); !written)
        return Result<Done>::failure("PNG " + path + ": cannot write it (" + written.error() + ")");
    return Done{};
}

Result<Image> decode_png(std::span<const uint8_t> bytes, const std::string& source) {
    // The 33 bytes required below are this signature (8) and the whole header chunk: length 4,
    // type 4, data 13, checksum 4.
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The header chunk comes first: width and height at bytes 16 and 20.
    if (bytes.size() < 33 || std::memcmp(bytes.data(), signature, 8) != 0 ||
        std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
        return Result<Image>::failure("PNG " + source + ": not a PNG file");
    }
    uint32_t w = big_endian(bytes.data() + 16), h = big_endian(bytes.data() + 20);
    // Compared unsigned, so a side of 2^31 or more is refused instead of turning negative.
    if (w == 0 || h == 0 || w > uint32_t(Image::MAX_SIDE) || h > uint32_t(Image::MAX_SIDE)) {
        return Result<Image>::failure("PNG " + source + ": " + std::to_string(w) + " x " + std::to_string(h) +
                                      " px is outside 1 .. " + std::to_string(Image::MAX_SIDE) +
                                      " px a side; not loaded");
    }
    Reader r{bytes};
    CairoSurface s(cairo_image_surface_create_from_png_stream(take, &r));
    // Cairo reports failure through the surface's status, not by a null pointer.
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) {
        return Result<Image>::failure("PNG " + source + ": cannot decode it (" +
                                      cairo_status_to_string(cairo_surface_status(s.get())) + ")");
    }
    Image image(cairo_image_surface_get_width(s.get()), cairo_image_surface_get_height(s.get()));
    {
        // Drawing converts any stored format (grey, no alpha, 16 bits) to premultiplied ARGB.
        CairoSurface dst(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image.data()),
                                                             CAIRO_FORMAT_ARGB32, image.width(),
                                                             image.height(), image.stride()));
        CairoContext cr(cairo_create(dst.get()));
        // SOURCE replaces the target's pixels, alpha included, instead of blending with what the
        // new image holds.
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr.get(), s.get(), 0, 0);
        cairo_paint(cr.get());
        cairo_surface_flush(dst.get());
    }
    image.touch();
    return image;
}

Result<Image> read_png(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Result<Image>::failure("PNG " + path + ": cannot open it");
    }
    // The extra parentheses keep this from being parsed as a function declaration. An empty file
    // gives no bytes, which decode_png refuses.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decode_png(bytes, path);
}

}  // namespace llyfr
