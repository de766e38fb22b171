/*
 * Packs images, unpacks them and compares the pixels, then does the same with damaged bytes. Good
 * bytes have to give back the exact picture. Bad ones have to give a white image of the size asked
 * for and one log line, so a caller gets something to draw either way.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "Pictures.hpp"
#include "platform/display/PackedImage.hpp"
#include "support/LogCapture.hpp"

using namespace llyfr;

TEST(PackedImage, UnpacksToTheSamePixels) {
    for (auto [w, h] : {std::pair{320, 200}, {1, 1}, {0, 0}}) {
        const Image picture = test::gradient_picture(w, h);
        PackedImage packed = PackedImage::pack(picture);
        EXPECT_EQ(packed.width(), w);
        EXPECT_EQ(packed.height(), h);
        EXPECT_FALSE(packed.failed());
        // A single pixel may not shrink, and an empty picture has no bytes to save, so just the
        // large one is held to a smaller size.
        if (w > 1) {
            EXPECT_LT(packed.byte_size(), size_t(w) * h * 4);
        }
        EXPECT_EQ(packed.unpack(), picture) << w << "x" << h;
    }
}

// A solid colour packed a row at a time unpacks as that colour packed whole would, declares
// its size like any pack, and keeps the checksum that finds damaged bytes.
TEST(PackedImage, ASolidColourPacksWithoutItsPixels) {
    const Color half_blue = Color::rgb(0x2040C0, 0.5);
    for (auto [w, h, c] :
         {std::tuple{1024, 768, Color::white()}, {3, 2, half_blue}, {1, 700, Color::black()}}) {
        PackedImage solid = PackedImage::solid(w, h, c);
        EXPECT_FALSE(solid.failed());
        EXPECT_TRUE(solid.declares_its_size()) << w << "x" << h;
        EXPECT_EQ(solid.unpack(), Image(w, h, c)) << w << "x" << h;
        // The largest case would take 1024 * 768 * 4 bytes, about 3 MB, unpacked.
        EXPECT_LT(solid.byte_size(), 1024u) << w << "x" << h;
    }
    EXPECT_TRUE(PackedImage::solid(0, 10, Color::white()).empty());

    auto damaged = PackedImage::solid(64, 48, half_blue).bytes();
    damaged[damaged.size() - 2] ^= 0x5A;  // the checksum
    test::LogCapture log;
    EXPECT_EQ(PackedImage::from_bytes(64, 48, damaged).unpack(), Image(64, 48, Color::white()));
    EXPECT_EQ(log.count_containing({"PackedImage: [unpack]", "shows white"}), 1u);
}

TEST(PackedImage, DamagedBytesUnpackWhiteWithOneLogLine) {
    const std::vector<uint8_t> good = PackedImage::pack(test::gradient_picture(64, 48)).bytes();
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
    auto flipped = good;
    flipped[flipped.size() / 2] ^= 0x5A;
    // The size case asks for 48 by 65, or 3120 pixels, where 3072 were packed. Swapping the sides
    // alone would have left the byte count the same.
    struct Case {
        const char* what;
        int w, h;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"no bytes", 64, 48, {}},
        {"cut short", 64, 48, cut(good.size() / 2)},
        {"only the frame header", 64, 48, cut(6)},
        {"a byte changed", 64, 48, flipped},
        {"not zstd at all", 64, 48, std::vector<uint8_t>(100, 0x42)},
        {"another size than packed", 48, 64 + 1, good},
    };
    for (const Case& c : cases) {
        // A new capture for each case makes the count of one belong to that case alone.
        test::LogCapture log;
        Image out = PackedImage::from_bytes(c.w, c.h, c.bytes).unpack();
        EXPECT_EQ(out, Image(c.w, c.h, Color::white())) << c.what;
        EXPECT_EQ(log.count(), 1u) << c.what;
        EXPECT_EQ(log.count_containing({"PackedImage: [unpack]", "shows white"}), 1u) << c.what;
    }
}
