// llyfr-thumb draws the part of the design space --area names, into a PNG or, for a name
// ending in ".jpg", a JPEG.

#include <gtest/gtest.h>

#include "e2e/RunProgram.hpp"
#include "platform/files/ImageDecoder.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
using namespace llyfr::test;

// The blue ground reaches past the red square on every side, so an area shifted or scaled wrongly
// brings blue into a corner of the picture.
TEST(ThumbTool, TheAreaAskedForFillsThePictureAsPngOrJpeg) {
    TempFolder dir;
    // A red square at 200..300 on a blue ground.
    dir.write("icons.llb/bundle.json", R"({"format": 1, "root": "Icons", "exports": ["Icon"], "symbols": {
        "Icons": {"layers": []},
        "Icon": {"layers": [
          {"keys": [{"frame": 1, "leaf": {"shape": [{"rect": [0, 0, 1024, 768], "fill": "#0000ff"}]}}]},
          {"keys": [{"frame": 1, "leaf": {"shape": [{"rect": [200, 200, 100, 100], "fill": "#ff0000"}]}}]}]}}})");
    const std::string thumb = std::string(LLYFR_BIN_DIR) + "/llyfr-thumb";
    for (const char* out : {"icon.png", "icon.jpg"}) {
        SCOPED_TRACE(out);
        // The area is x, y, width, height: 200,200,100,100 is exactly the red square, and its 100
        // units shrink to 24 pixels.
        auto r = run_program(thumb, {"--symbol", "Icon", "--area", "200,200,100,100", "--size", "24x24",
                                     dir / "icons.llb", dir / out});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        std::string bytes = read_file(dir / out);
        // The leading bytes tell the format actually written, since a wrong one could still decode
        // to the right colours.
        EXPECT_EQ(bytes.substr(0, 3), std::string(out).ends_with(".jpg") ? "\xff\xd8\xff" : "\x89PN");
        auto img = decode_image(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
        ASSERT_TRUE(img) << img.error();
        EXPECT_EQ(img->width(), 24);
        // Pixels 0 and 23 are the outermost of 24; the colour limits leave room for JPEG loss and
        // edge smoothing.
        for (Point p : {Point{0, 0}, Point{23, 23}, Point{12, 12}}) {
            Color c = img->color_at(int(p.x), int(p.y));
            EXPECT_GT(c.r, 0.9) << p.x;
            EXPECT_LT(c.b, 0.1) << p.x;
        }
    }
    // In turn: no width, too few numbers, no numbers, one too many. The message check ties exit
    // code 2 to the area.
    for (const char* bad : {"0,0,0,10", "1,2,3", "a,b,c,d", "0,0,10,10,5"}) {
        SCOPED_TRACE(bad);
        auto r = run_program(thumb, {"--area", bad, dir / "icons.llb", dir / "x.png"});
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_NE(r.err.find("--area takes"), std::string::npos) << r.err;
    }
}
