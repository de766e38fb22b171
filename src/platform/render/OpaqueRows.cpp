/*
 * One pass over a picture's alpha makes a per-row table, and rectangle queries read that table
 * instead of the pixels.
 */
#include "platform/render/OpaqueRows.hpp"

namespace llyfr {

OpaqueRows OpaqueRows::scan(const uint32_t* pixels, int width, int height, int stride) {
    OpaqueRows o;
    if (!pixels || width <= 0 || height <= 0) return o;
    o._rows.resize(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const unsigned char*>(pixels) +
                                                            static_cast<size_t>(y) * stride);
        Run best;
        for (int x = 0; x < width;) {
            // Alpha is the top byte, so one unsigned compare tests it for 255: 0xFF000000 passes,
            // 0xFEFFFFFF does not.
            if (row[x] < 0xFF000000u) {
                ++x;
                continue;
            }
            int start = x;
            while (x < width && row[x] >= 0xFF000000u) ++x;
            // Strictly longer, so the leftmost of equal runs stays. Opaque pixels at [0, 3) and
            // [5, 10) keep only {5, 10}; a row without any keeps {0, 0}, which holds no rectangle.
            if (x - start > best.end - best.begin) best = {start, x};
        }
        o._rows[static_cast<size_t>(y)] = best;
    }
    return o;
}

bool OpaqueRows::covers(const PixelRect& r) const {
    if (r.empty() || r.y < 0 || r.bottom() > static_cast<int>(_rows.size())) return false;
    for (int y = r.y; y < r.bottom(); ++y) {
        const Run& run = _rows[static_cast<size_t>(y)];
        if (r.x < run.begin || r.right() > run.end) return false;
    }
    return true;
}

}  // namespace llyfr
