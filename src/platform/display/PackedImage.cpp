/*
 * Compresses an image's pixels into a zstd frame and restores them, with the width and height kept
 * beside the bytes because the frame records only a length. pack() compresses a whole image at
 * once, solid() streams one repeated row, and from_bytes() takes bytes over unchecked. zstd
 * returns errors in the same size_t as its results, so each step runs only if the one before it
 * succeeded. A failed pack keeps its sides but has no bytes, which failed() reports and unpack()
 * turns into white.
 */
#include "platform/display/PackedImage.hpp"

#include <zstd.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/core/CHandle.hpp"
#include "platform/core/SystemBlocks.hpp"
#include "platform/log/Log.hpp"

namespace llyfr {

namespace {

// Level 1 packs book pictures nearly as small as the higher levels do, several times faster.
constexpr int LEVEL = 1;

using ZstdCompressor = CHandle<ZSTD_CCtx, ZSTD_freeCCtx>;

// Widened to size_t before multiplying: 40000 x 40000 x 4 is 6.4 billion, too much for an int.
// Negative sides count as 0.
size_t pixel_bytes(int width, int height) {
    return static_cast<size_t>(std::max(0, width)) * static_cast<size_t>(std::max(0, height)) * 4;
}

}  // namespace

PackedImage PackedImage::pack(const Image& image) {
    PackedImage p;
    if (image.empty()) return p;
    p._width = image.width();
    p._height = image.height();
    const size_t size = pixel_bytes(p._width, p._height);
    const size_t bound = ZSTD_compressBound(size);
    // Mapped and never cleared: only the pages that zstd writes are ever touched, so the
    // worst-case bound costs no memory beyond the packed size.
    struct Scratch {
        size_t size;
        uint8_t* data;
        explicit Scratch(size_t n) : size(n), data(static_cast<uint8_t*>(system_blocks::map(n))) {}
        ~Scratch() { system_blocks::unmap(data, size); }
        // The destructor unmaps the block, so a copy would unmap it a second time.
        Scratch(const Scratch&) = delete;
        Scratch& operator=(const Scratch&) = delete;
    } out(bound);
    std::string fault;
    size_t n = 0;
    if (ZstdCompressor cctx(ZSTD_createCCtx()); !cctx) {
        fault = "no memory for a compressor";
    } else {
        n = ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_compressionLevel, LEVEL);
        // A checksum of the pixels, so that damaged bytes are found instead of shown.
        if (!ZSTD_isError(n)) n = ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_checksumFlag, 1);
        if (!ZSTD_isError(n)) n = ZSTD_compress2(cctx.get(), out.data, bound, image.data(), size);
        // With a buffer of the bound's size only a lack of memory gets here.
        if (ZSTD_isError(n)) fault = ZSTD_getErrorName(n);
    }
    if (!fault.empty()) {
        log_line("PackedImage: [pack] a " + std::to_string(p._width) + "x" + std::to_string(p._height) +
                 " picture does not pack (" + fault + ")");
        return p;
    }
    // Copies just the n bytes written, so the result holds none of the scratch block, which is
    // unmapped on return.
    p._bytes.assign(out.data, out.data + n);
    return p;
}

PackedImage PackedImage::solid(int width, int height, Color fill) {
    PackedImage p;
    if (width <= 0 || height <= 0) return p;
    p._width = width;
    p._height = height;
    const std::vector<uint32_t> row(static_cast<size_t>(width), Image::premultiplied(fill));
    std::vector<uint8_t> chunk(ZSTD_CStreamOutSize());
    ZstdCompressor cctx(ZSTD_createCCtx());
    if (!cctx) {
        log_line("PackedImage: [solid] a " + std::to_string(width) + "x" + std::to_string(height) +
                 " picture does not pack (no memory for a compressor)");
        return p;
    }
    size_t n = ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_compressionLevel, LEVEL);
    if (!ZSTD_isError(n)) n = ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_checksumFlag, 1);
    // Declared in the frame, as pack() declares it.
    if (!ZSTD_isError(n)) n = ZSTD_CCtx_setPledgedSrcSize(cctx.get(), pixel_bytes(width, height));
    // Feeds input and appends whatever comes out. While rows are coming it stops once the input is
    // used up, though zstd may still hold output back; at the end it runs until zstd reports
    // nothing left to flush. Returns 0 or a zstd error code.
    auto drain = [&](ZSTD_inBuffer& in, ZSTD_EndDirective how) {
        size_t left = 0;
        do {
            ZSTD_outBuffer out{chunk.data(), chunk.size(), 0};
            left = ZSTD_compressStream2(cctx.get(), &out, &in, how);
            if (ZSTD_isError(left)) return left;
            p._bytes.insert(p._bytes.end(), chunk.data(), chunk.data() + out.pos);
        } while (how == ZSTD_e_end ? left != 0 : in.pos < in.size);
        return size_t{0};
    };
    for (int y = 0; y < height && !ZSTD_isError(n); ++y) {
        ZSTD_inBuffer in{row.data(), row.size() * sizeof(uint32_t), 0};
        n = drain(in, ZSTD_e_continue);
    }
    if (!ZSTD_isError(n)) {
        // No more pixels, only the order to finish: this writes out what zstd still holds, then
        // the checksum.
        ZSTD_inBuffer none{nullptr, 0, 0};
        n = drain(none, ZSTD_e_end);
    }
    if (ZSTD_isError(n)) {
        log_line("PackedImage: [solid] a " + std::to_string(width) + "x" + std::to_string(height) +
                 " picture does not pack (" + ZSTD_getErrorName(n) + ")");
        // Part of a frame may already be here; without clearing it, failed() would answer false.
        p._bytes.clear();
    }
    return p;
}

PackedImage PackedImage::from_bytes(int width, int height, std::vector<uint8_t> bytes) {
    PackedImage p;
    p._width = std::max(0, width);
    p._height = std::max(0, height);
    p._bytes = std::move(bytes);
    return p;
}

bool PackedImage::declares_its_size() const {
    if (empty() || _bytes.empty()) return false;
    // zstd's answers for "unknown" and "error" are 2^64 - 1 and 2^64 - 2. Neither is a multiple of
    // 4, so neither can equal a pixel size.
    return ZSTD_getFrameContentSize(_bytes.data(), _bytes.size()) == pixel_bytes(_width, _height);
}

Image PackedImage::unpack() const {
    if (empty()) return Image(_width, _height);
    const size_t size = pixel_bytes(_width, _height);
    Image image(_width, _height);
    std::string fault;
    // A frame that declares another size is refused before any decompression. One that declares
    // none goes on: zstd writes at most `size` bytes, and the count is compared afterwards.
    const unsigned long long declared = ZSTD_getFrameContentSize(_bytes.data(), _bytes.size());
    if (declared == ZSTD_CONTENTSIZE_ERROR) {
        fault = "no zstd frame";
    } else if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared != size) {
        fault = "a frame of " + std::to_string(declared) + " bytes, not " + std::to_string(size);
    } else {
        const size_t n = ZSTD_decompress(image.data(), size, _bytes.data(), _bytes.size());
        if (ZSTD_isError(n))
            fault = ZSTD_getErrorName(n);
        else if (n != size)
            fault = std::to_string(n) + " bytes of pixels, not " + std::to_string(size);
    }
    if (fault.empty()) return image;
    log_line("PackedImage: [unpack] a " + std::to_string(_width) + "x" + std::to_string(_height) +
             " picture does not unpack (" + fault + "); it shows white");
    // Decompression may have failed halfway, so this also covers any pixels it had already
    // written.
    image.fill(Color::white());
    return image;
}

}  // namespace llyfr
