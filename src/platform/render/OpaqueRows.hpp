#pragma once
// Internal to src/platform: where a picture is fully opaque, learnt once when its pixels are
// made, so that the screen can copy it instead of painting what lies under it. Each row keeps
// its longest run of pixels of alpha 255; a rectangle is covered when every row's run holds
// it. Exact for what it answers yes to, and cheap to ask (one comparison a row).

#include <cstdint>
#include <vector>

#include "platform/render/DamageRegion.hpp"

namespace llyfr {

class OpaqueRows {
public:
    OpaqueRows() = default;
    // Premultiplied ARGB words; `stride` in bytes.
    static OpaqueRows scan(const uint32_t* pixels, int width, int height, int stride);

    // Is every pixel of `r` (the picture's own pixels) inside the picture and fully opaque?
    bool covers(const PixelRect& r) const;

private:
    struct Run {
        int begin = 0, end = 0;  // [begin, end) of the row's pixels
    };
    std::vector<Run> _rows;
};

}  // namespace llyfr
