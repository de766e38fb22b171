#pragma once
// A picture for the display tests that packing cannot take lightly: clear and half-clear
// parts, smooth gradients and a band of noise.

#include <cstdint>

#include "platform/display/Image.hpp"

namespace llyfr::test {

inline Image gradient_picture(int w, int h) {
    Image img(w, h);
    uint32_t noise = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color c{double(x) / w, double(y) / h, 0.5, x < w / 4 ? 0.0 : double(x) / w};
            if (y > h / 2 && y < h / 2 + 8) {
                noise = noise * 1103515245u + 12345u;
                c.b = double((noise >> 16) & 0xFF) / 255;
            }
            img.set_pixel(x, y, Image::premultiplied(c));
        }
    img.touch();
    return img;
}

}  // namespace llyfr::test
