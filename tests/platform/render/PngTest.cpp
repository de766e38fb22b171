/*
 * Sends a small image through the PNG encoder and decoder, in memory and through a file, and
 * checks that its pixels survive. Then it hands the decoder input it must refuse, and looks for
 * the given name and the reason in the error text.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/log/Log.hpp"
#include "platform/render/Png.hpp"

using namespace llyfr;

TEST(Png, RoundTripKeepsPixelsAndBytesAreStable) {
    Image img(3, 2, Color::white());
    img.set_pixel(0, 0, Image::premultiplied(Color::rgb(0x123456)));
    img.set_pixel(1, 0, Image::premultiplied(Color::transparent()));
    img.set_pixel(2, 1, Image::premultiplied(Color::rgb(0xFF0000, 0.5)));
    auto bytes = encode_png(img);
    ASSERT_FALSE(bytes.empty());
    // The bytes may depend on the image alone, so encoding twice gives the same file.
    EXPECT_EQ(bytes, encode_png(img));
    auto back = decode_png(bytes, "memory");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 3);
    EXPECT_EQ(back->pixel(0, 0), img.pixel(0, 0));
    EXPECT_EQ(back->pixel(1, 0), img.pixel(1, 0));
    // PNG stores colour without alpha multiplied in, so converting there and back may round a
    // half-transparent channel by one.
    EXPECT_NEAR(int(back->pixel(2, 1) >> 16 & 0xFF), int(img.pixel(2, 1) >> 16 & 0xFF), 1);

    // The process id keeps test runs at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("llyfr-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "a.png").string();
    ASSERT_TRUE(write_png(img, path));
    // Written through a temporary that does not outlive the write.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()),
              1);
    auto read = read_png(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pixel(0, 0), img.pixel(0, 0));
    // A missing folder is reported as a failure, not created.
    EXPECT_FALSE(write_png(img, (dir / "no-such-folder" / "b.png").string()));
    std::filesystem::remove_all(dir);
}

TEST(Png, RefusesWhatIsNotAPngOrTooLargeBeforeDecoding) {
    std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'p', 'n', 'g'};
    auto not_png = decode_png(junk, "junk.png");
    ASSERT_FALSE(not_png);
    EXPECT_NE(not_png.error().find("junk.png: not a PNG file"), std::string::npos) << not_png.error();

    // A real header that claims 5000 px, with no pixel data after it.
    Image small(1, 1);
    auto bytes = encode_png(small);
    // The width follows the signature, chunk length and chunk type, high byte first: 0x1388 is
    // 5000.
    bytes[16] = 0, bytes[17] = 0, bytes[18] = 0x13, bytes[19] = 0x88;
    auto wide = decode_png(bytes, "wide.png");
    ASSERT_FALSE(wide);
    EXPECT_NE(wide.error().find("wide.png: 5000 x 1"), std::string::npos) << wide.error();
}
