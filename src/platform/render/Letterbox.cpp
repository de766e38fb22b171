/*
 * Fits the design space by the tighter axis, and maps positions back by removing the offset and
 * then the scale.
 */
#include "platform/render/Letterbox.hpp"

#include <algorithm>
#include <cmath>

namespace llyfr {

Letterbox Letterbox::fit(int dw, int dh, int ow, int oh) {
    Letterbox l;
    l.design_width = dw;
    l.design_height = dh;
    // The rectangle stays zero-sized, and to_design then answers with a default point instead of
    // dividing by zero.
    if (dw <= 0 || dh <= 0 || ow <= 0 || oh <= 0) return l;
    // 800x600 in 1920x1080: min(2.4, 1.8) gives 1440x1080 at x = 240.
    double s = std::min(double(ow) / dw, double(oh) / dh);
    l.width = std::clamp(static_cast<int>(std::lround(dw * s)), 1, ow);
    l.height = std::clamp(static_cast<int>(std::lround(dh * s)), 1, oh);
    l.x = (ow - l.width) / 2;
    l.y = (oh - l.height) / 2;
    return l;
}

Point Letterbox::to_design(Point o) const {
    if (width <= 0 || height <= 0) return {};
    return {(o.x - x) * design_width / width, (o.y - y) * design_height / height};
}

Point Letterbox::window_to_design(Point w, int ww, int wh, int ow, int oh) const {
    double kx = ww > 0 ? double(ow) / ww : 1, ky = wh > 0 ? double(oh) / wh : 1;
    return to_design({w.x * kx, w.y * ky});
}

}  // namespace llyfr
