/*
 * Decodes a PNG from the test data and JPEGs made in memory, checks size and colour, and feeds
 * decode_image data it has to refuse. jpeg_of encodes a plain one-colour picture, so the tests can
 * ask for a chosen size without a stored file.
 */
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <fstream>
#include <iterator>

#include "platform/files/ImageDecoder.hpp"

using namespace llyfr;

namespace {
std::vector<uint8_t> jpeg_of(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = r;
        rgb[i + 1] = g;
        rgb[i + 2] = b;
    }
    std::vector<uint8_t> out;
    // The writer calls back with a piece of the file at a time, so each piece is appended to the
    // vector passed as context.
    stbi_write_jpg_to_func(
        [](void* ctx, void* data, int size) {
            auto* o = static_cast<std::vector<uint8_t>*>(ctx);
            o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, w, h, 3, rgb.data(), 95);
    return out;
}
}  // namespace

TEST(ImageDecoder, DecodesPngAndJpeg) {
    std::ifstream f(std::string(LLYFR_TEST_DATA) + "/bundles/roundtrip.llb/img/sky.png", std::ios::binary);
    std::vector<uint8_t> png((std::istreambuf_iterator<char>(f)), {});
    auto a = decode_image(png.data(), png.size(), "sky.png");
    ASSERT_TRUE(a.ok()) << a.error();
    EXPECT_EQ(a->width(), 8);
    EXPECT_EQ(a->height(), 6);
    // 0x28, 0x78 and 0xDC are red 40, green 120 and blue 220.
    EXPECT_EQ(a->color_at(3, 3).to_rgb(), 0x2878DCu);

    auto jpg = jpeg_of(16, 8, 200, 40, 40);
    auto b = decode_image(jpg.data(), jpg.size(), "red.jpg");
    ASSERT_TRUE(b.ok()) << b.error();
    EXPECT_EQ(b->width(), 16);
    Color c = b->color_at(8, 4);
    // JPEG loses a little colour even at quality 95, hence the margin of 6 steps out of 255. It
    // carries no alpha here, so c.a is exactly 1.
    EXPECT_NEAR(c.r * 255, 200, 6);
    EXPECT_NEAR(c.g * 255, 40, 6);
    EXPECT_EQ(c.a, 1.0);
}

TEST(ImageDecoder, RefusesOversizeDamagedAndUnknownData) {
    auto wide = jpeg_of(Image::MAX_SIDE + 1, 1, 0, 0, 0);
    auto r = decode_image(wide.data(), wide.size(), "wide.jpg");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("4096"), std::string::npos) << r.error();

    auto jpg = jpeg_of(16, 16, 1, 2, 3);
    jpg.resize(jpg.size() / 3);  // cut short
    EXPECT_FALSE(decode_image(jpg.data(), 20, "cut.jpg").ok());

    const std::string text = "<svg/> is not a bitmap";
    EXPECT_FALSE(decode_image(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "x").ok());
    EXPECT_FALSE(decode_image(nullptr, 0, "empty").ok());
}
