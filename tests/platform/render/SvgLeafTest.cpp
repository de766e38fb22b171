/*
 * Checks how SVG text becomes a document and how a leaf draws it and answers hit tests. The
 * drawing tests put the leaf in a small tree of containers, take snapshots and compare single
 * pixels, while the document's cache counters show whether a draw used the vectors or a cached
 * picture. Those counters grow with each snapshot, so the order of the draws is part of what is
 * tested. The later tests delay the vector library's work until a draw or a hit needs it, and hold
 * the result against a document parsed at once.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/Platform.hpp"
#include "platform/display/Container.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/render/SvgLeaf.hpp"

using namespace llyfr;

namespace {

// 20 x 20 user units, a blue square from 5 to 15, drawn at 40 x 40 px.
const char* SQUARE = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40" viewBox="0 0 20 20">)"
                     R"(<rect x="5" y="5" width="10" height="10" fill="#0000ff"/></svg>)";

// Snapshot pixels carry alpha in their top byte, so a plain RGB colour must be made fully opaque
// before it can compare equal: 0x0000FF becomes 0xFF0000FF.
uint32_t opaque(uint32_t rgb) { return 0xFF000000u | rgb; }

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string and no error, so a caller that depends on the file has to check for that.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The leaf sits two levels down, so a test can scale the container around it while the snapshot is
// taken from the root. Only the root is returned; the holder is reached again through the leaf's
// parent().
std::shared_ptr<Container> scene_with(std::shared_ptr<SvgLeaf> leaf) {
    auto root = std::make_shared<Container>();
    auto holder = std::make_shared<Container>();
    holder->add_child(leaf);
    root->add_child(holder);
    return root;
}

}  // namespace

// The first document has a size of 40 and a view box of 20: the size attributes win, and the view
// box is still kept as written.
TEST(SvgDocument, SizeComesFromWidthAndHeightElseViewBox) {
    auto sized = SvgDocument::parse(std::string_view(SQUARE), "square.svg");
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->width(), 40);
    EXPECT_EQ(sized->height(), 40);
    ASSERT_TRUE(sized->view_box());
    EXPECT_EQ(*sized->view_box(), (Rect{0, 0, 20, 20}));

    // Without width and height the size is the third and fourth number of the view box. Starting
    // at -5 tells a width of 30 from the right edge, which lies at 25.
    auto boxed = SvgDocument::parse(
        std::string_view(
            R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-5 0 30 12"><rect width="1" height="1"/></svg>)"),
        "boxed.svg");
    ASSERT_TRUE(boxed);
    EXPECT_EQ(boxed->width(), 30);
    EXPECT_EQ(boxed->height(), 12);
}

// The view box of 20 units fills 40 px, so one unit is 2 px and the square from 5 to 15 lies at 10
// to 30 px inside the leaf. The positions expected below are that range, moved and scaled.
TEST(SvgLeaf, DrawsAtTwoScalesTheSameFromVectorsAndFromItsCache) {
    auto doc = SvgDocument::parse(std::string_view(SQUARE), "square.svg");
    ASSERT_TRUE(doc);
    auto leaf = std::make_shared<SvgLeaf>(doc);
    auto root = scene_with(leaf);
    EXPECT_EQ(leaf->content_bounds(), (Rect{0, 0, 40, 40}));

    // Scale 1 at (10, 0): the square covers 20..40 x 10..30.
    leaf->set_x(10);
    auto first = Renderer::snapshot(*root, 100, 100);
    auto second = Renderer::snapshot(*root, 100, 100);  // same scale again: from the cache
    EXPECT_EQ(*first, *second);
    // The right and bottom edges are exclusive. Across, 20 and 39 are the first and last blue
    // columns, while 19 and 40 already show the white background.
    EXPECT_EQ(first->pixel(20, 10), opaque(0x0000FF));
    EXPECT_EQ(first->pixel(39, 29), opaque(0x0000FF));
    EXPECT_EQ(first->pixel(19, 10), opaque(0xFFFFFF));
    EXPECT_EQ(first->pixel(40, 29), opaque(0xFFFFFF));

    // Scale 2 through the container: 40..80 x 20..60.
    leaf->parent()->set_scale(2);
    // The container scales the leaf's position as well as its picture. At x 0 the square's 10..30
    // doubles to 20..60 both across and down, which is what the probes at 20, 59, 19 and 60 test;
    // an x of 10 would push it 20 px further right.
    leaf->set_x(0);
    auto big = Renderer::snapshot(*root, 100, 100);
    auto big_again = Renderer::snapshot(*root, 100, 100);
    EXPECT_EQ(*big, *big_again);
    EXPECT_EQ(big->pixel(20, 20), opaque(0x0000FF));
    EXPECT_EQ(big->pixel(59, 59), opaque(0x0000FF));
    EXPECT_EQ(big->pixel(19, 30), opaque(0xFFFFFF));
    EXPECT_EQ(big->pixel(60, 30), opaque(0xFFFFFF));

    // Four snapshots were taken, two at each scale. The first at a scale draws from the vectors
    // and leaves a picture behind, the second uses that picture, hence two of each kind and one
    // picture per scale.
    auto stats = doc->cache_stats();
    EXPECT_EQ(stats.vector_draws, 2u);
    EXPECT_EQ(stats.cached_draws, 2u);
    EXPECT_EQ(stats.pictures, 2u);
}

// Turned edges cut through pixels at a slant, so a cached picture that is rotated while drawn
// cannot match the vectors bit for bit there. The test therefore limits the largest difference
// instead of asking for equality.
TEST(SvgLeaf, TurnedPictureFromCacheMatchesVectorsClosely) {
    auto doc = SvgDocument::parse(std::string_view(SQUARE), "square.svg");
    auto leaf = std::make_shared<SvgLeaf>(doc);
    auto root = scene_with(leaf);
    leaf->set_position(50, 10);
    leaf->set_rotation(30);
    auto vectors = Renderer::snapshot(*root, 100, 100);
    auto cached = Renderer::snapshot(*root, 100, 100);
    // Proves that the second snapshot did come from the cache. Without this the loop could compare
    // two vector draws and pass for the wrong reason.
    ASSERT_EQ(doc->cache_stats().cached_draws, 1u);
    int worst = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            // The shift s takes the values 0, 8, 16 and 24, so each of the four channels is
            // compared by itself. Both bytes become int before the subtraction because unsigned
            // values would wrap: 0 less 255 has to give -255, whose absolute value is 255.
            uint32_t a = vectors->pixel(x, y), b = cached->pixel(x, y);
            for (int s = 0; s < 32; s += 8)
                worst = std::max(worst, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
        }
    EXPECT_LT(worst, 96);  // edges filter differently; the insides agree
    EXPECT_EQ(vectors->pixel(50, 30), cached->pixel(50, 30));
}

// The picture is 40 px wide and the frame 80, so only the horizontal scale doubles. The square's
// 10..30 becomes 20..60 across and stays 10..30 down, which makes (59, 29) its last blue pixel and
// column 60 the first white one.
TEST(SvgLeaf, FrameStretchesThePicture) {
    auto doc = SvgDocument::parse(std::string_view(SQUARE), "square.svg");
    auto leaf = std::make_shared<SvgLeaf>(doc);
    leaf->set_frame({0, 0, 80, 40});  // twice as wide
    auto root = scene_with(leaf);
    auto img = Renderer::snapshot(*root, 100, 50);
    EXPECT_EQ(img->pixel(20, 10), opaque(0x0000FF));
    EXPECT_EQ(img->pixel(59, 29), opaque(0x0000FF));
    EXPECT_EQ(img->pixel(60, 10), opaque(0xFFFFFF));
}

// Goes through a real stage and its input, because the point has to travel from stage coordinates
// down to the leaf. The button at (100, 100) puts the circle's centre at (120, 120) with a radius
// of 10.
TEST(SvgLeaf, HitsWhereThePictureDrawsAndGoesToItsContainer) {
    Platform p;
    auto doc = SvgDocument::parse(
        std::string_view(R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40">)"
                         R"(<circle cx="20" cy="20" r="10" fill="#000" fill-opacity="0.05"/></svg>)"),
        "faint.svg");
    ASSERT_TRUE(doc);
    auto leaf = std::make_shared<SvgLeaf>(doc);
    auto button = std::make_shared<Container>();
    button->add_child(leaf);
    button->set_position(100, 100);
    p.stage().add_child(button);

    // The answer is the container and not the leaf that was hit. The second point is 18 px from
    // the centre both ways, about 25 px in all, so it misses the circle although it is inside the
    // 40 x 40 picture.
    EXPECT_EQ(p.input().object_under({120, 120}), button.get());  // faint, still a hit
    EXPECT_EQ(p.input().object_under({102, 102}), nullptr);       // inside the box, outside the circle
    // These points are in the leaf's own coordinates, without the button's offset. (20, 11) is 9
    // px from the centre and inside the radius of 10; (20, 8) is 12 px away.
    EXPECT_TRUE(leaf->hit_content({20, 11}));
    EXPECT_FALSE(leaf->hit_content({20, 8}));
}

TEST(SvgDocument, RefusesBadAndCostlyDocumentsQuicklyWithALogLine) {
    struct Case {
        const char* file;
        // A piece of the log line that names the reason, so that a document refused for some other
        // cause fails the test.
        const char* says;
    };
    const Case cases[] = {
        {"unclosed.svg", "cannot be read"},
        {"entity_laughs.svg", "cannot be read"},
        {"use_fan.svg", "elements"},
        {"huge_size.svg", "larger than 4096"},
        {"big_embedded_image.svg", "embedded image"},
    };
    for (const auto& c : cases) {
        // A new list and sink for each file keep the count of lines per document. The list is
        // declared first because the sink's lambda refers to it and must be gone before it.
        std::vector<std::string> lines;
        LogSinkScope sink([&](std::string_view l) { lines.emplace_back(l); });
        std::string bytes = read_file(std::string(LLYFR_TEST_DATA) + "/malformed/svg/" + c.file);
        // A missing test file also reads as empty. Stopping here keeps the checks below from
        // judging empty text in place of the malformed document.
        ASSERT_FALSE(bytes.empty()) << c.file;
        // The clock starts after the file has been read, so the limit of one second covers the
        // parse alone.
        auto start = std::chrono::steady_clock::now();
        auto doc = SvgDocument::parse(std::string_view(bytes), c.file);
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_FALSE(doc) << c.file;
        EXPECT_LT(secs, 1.0) << c.file;
        ASSERT_EQ(lines.size(), 1u) << c.file;
        EXPECT_NE(lines[0].find(c.file), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
    }
}

// The document is parsed on one thread and drawn on another. At 40 x 40 px the square covers
// 10..30, so the probe at (20, 20) is in its middle.
TEST(SvgDocument, ParsesOnAWorkerThread) {
    std::shared_ptr<SvgDocument> doc;
    std::thread t([&] { doc = SvgDocument::parse(std::string_view(SQUARE), "square.svg"); });
    // The join ends the worker's write to doc before this thread reads it; without it the two
    // would race.
    t.join();
    ASSERT_TRUE(doc);
    auto root = scene_with(std::make_shared<SvgLeaf>(doc));
    EXPECT_EQ(Renderer::snapshot(*root, 40, 40)->pixel(20, 20), opaque(0x0000FF));
}

// [SECTION] vectors parsed when first drawn

namespace {
// Recasts the text as unsigned bytes for the overload that takes the Vectors choice. The span is
// only a view, so nothing is copied here.
std::shared_ptr<SvgDocument> parse_when_drawn(std::string_view text, std::string_view name) {
    return SvgDocument::parse(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), name,
        SvgDocument::Vectors::WhenDrawn);
}
}  // namespace

// Measured without the vector library only where its reading cannot differ; the size is the
// one a parse now gives either way.
TEST(SvgDocument, WhenDrawnMeasuresPlainSizesAloneAndLeavesTheRestToTheVectorLibrary) {
    struct Case {
        const char* root;
        bool measured_alone;
    };
    // Only the first three rows are measured alone: plain or px numbers, with a view box split by
    // spaces or commas, or with none. Other units, percentages, a missing size, a view box with
    // three numbers or no width, and a leading plus sign all go to the vector library.
    const Case cases[] = {
        {R"(width="40" height="30" viewBox="0 0 20 15")", true},
        {R"(width="40px" height="30px" viewBox="-2.5,0,20,15")", true},
        {R"(width="40" height="30")", true},
        {R"(width="40.1" height="30" viewBox="0 0 20 15")", false},  // not a float's value
        {R"(width="10mm" height="30")", false},
        {R"(width="50%" height="30" viewBox="0 0 20 15")", false},
        {R"(viewBox="0 0 20 15")", false},
        {R"(width="40" height="30" viewBox="0 0 20")", false},
        {R"(width="40" height="30" viewBox="0 0 0 15")", false},
        {R"(width="+40" height="30")", false},
    };
    for (const Case& c : cases) {
        std::string text = std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" )") + c.root +
                           R"(><rect width="5" height="5"/></svg>)";
        // The document parsed at once is the reference: whichever way the delayed one was
        // measured, its size and view box must come out the same.
        auto now = SvgDocument::parse(std::string_view(text), "now.svg");
        auto later = parse_when_drawn(text, "later.svg");
        ASSERT_TRUE(now && later) << c.root;
        // Asked before width, height and view box are read, so a true here means that the parse
        // itself had to load the vectors.
        EXPECT_EQ(later->cache_stats().vectors_parsed, !c.measured_alone) << c.root;
        EXPECT_EQ(later->width(), now->width()) << c.root;
        EXPECT_EQ(later->height(), now->height()) << c.root;
        EXPECT_EQ(later->view_box(), now->view_box()) << c.root;
    }
}

TEST(SvgLeaf, APictureParsedWhenFirstDrawnDrawsAndHitsAsOneParsedAtOnce) {
    auto now = SvgDocument::parse(std::string_view(SQUARE), "square.svg");
    auto later = parse_when_drawn(SQUARE, "square.svg");
    ASSERT_FALSE(later->cache_stats().vectors_parsed);
    auto a = std::make_shared<SvgLeaf>(now), b = std::make_shared<SvgLeaf>(later);
    EXPECT_EQ(b->content_bounds(), a->content_bounds());
    EXPECT_FALSE(later->cache_stats().vectors_parsed) << "measuring draws nothing";
    for (auto leaf : {a, b}) leaf->set_rotation(20);
    auto ra = scene_with(a), rb = scene_with(b);
    for (int i = 0; i < 2; ++i) {  // vectors, then the cached picture
        auto pa = Renderer::snapshot(*ra, 60, 60), pb = Renderer::snapshot(*rb, 60, 60);
        // Equality can be exact here, even for a turned picture, because both leaves take the same
        // route in each pass: vectors against vectors, then cache against cache.
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) ASSERT_EQ(pb->pixel(x, y), pa->pixel(x, y)) << x << "," << y;
    }
    EXPECT_TRUE(later->cache_stats().vectors_parsed);

    // A new document is needed because the drawing above has already loaded the vectors of the
    // other one. Here the hit test comes first and has to load them itself.
    auto hit_first = parse_when_drawn(SQUARE, "square.svg");
    SvgLeaf leaf(hit_first);
    EXPECT_TRUE(leaf.hit_content({20, 20}));
    EXPECT_FALSE(leaf.hit_content({2, 2}));
}

// What only the vector library refuses is said, with the file, when the picture is first
// needed, once; it then shows and hits nothing. Everything else is refused at once, as before.
TEST(SvgDocument, WhenDrawnABadDocumentIsReportedWhenFirstNeeded) {
    const char* files[] = {"unclosed.svg", "entity_laughs.svg", "use_fan.svg", "huge_size.svg",
                           "big_embedded_image.svg"};
    for (const char* file : files) {
        std::vector<std::string> lines;
        LogSinkScope sink([&](std::string_view l) { lines.emplace_back(l); });
        std::string bytes = read_file(std::string(LLYFR_TEST_DATA) + "/malformed/svg/" + file);
        auto start = std::chrono::steady_clock::now();
        auto doc = parse_when_drawn(bytes, file);
        // A null document was refused by the parse, which has logged its line by then. A document
        // that was returned must have logged nothing yet; its line is due at the first draw.
        if (doc) {
            EXPECT_TRUE(lines.empty()) << file;
            auto leaf = std::make_shared<SvgLeaf>(doc);
            auto root = scene_with(leaf);
            // Drawing twice and then hit testing asks for the failed vectors three times, yet the
            // count below still allows a single line for the file.
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(Renderer::snapshot(*root, 40, 40)->pixel(20, 20), opaque(0xFFFFFF)) << file;
            EXPECT_FALSE(leaf->hit_content({20, 20})) << file;
        }
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(secs, 1.0) << file;
        ASSERT_EQ(lines.size(), 1u) << file;
        EXPECT_NE(lines[0].find(file), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(doc ? "cannot be read" : ""), std::string::npos) << lines[0];
    }

    // Undefined entities pass a plain XML reading; the vector library's refuses them.
    std::vector<std::string> lines;
    LogSinkScope sink([&](std::string_view l) { lines.emplace_back(l); });
    auto doc = parse_when_drawn(R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40">)"
                                R"(<text>&nowhere;</text><rect width="40" height="40"/></svg>)",
                                "lib.llb/entity.svg");
    ASSERT_TRUE(doc);
    EXPECT_TRUE(lines.empty());
    auto root = scene_with(std::make_shared<SvgLeaf>(doc));
    // The rect would cover all 40 x 40 px in SVG's default black, so a white pixel in the middle
    // shows that nothing of the document was drawn, not even its valid part.
    EXPECT_EQ(Renderer::snapshot(*root, 40, 40)->pixel(20, 20), opaque(0xFFFFFF));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("SVG lib.llb/entity.svg: cannot be read"), std::string::npos) << lines[0];
}
