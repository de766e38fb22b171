/*
 * Checks that pictures given to a photo library end up as numbered PNG files in a folder, and that
 * failures are reported. A fixture owns a temporary folder and a platform configured to keep its
 * pictures inside it. Saving is asynchronous: a test hands over an image, steps the platform until
 * the callback brings the file name or an error, then compares that answer with the folder's
 * contents and the captured trace.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/Platform.hpp"
#include "platform/render/Png.hpp"
#include "platform/system/PhotoLibrary.hpp"
#include "support/TempFolder.hpp"
#include "support/Traced.hpp"

using namespace llyfr;
namespace fs = std::filesystem;

namespace {

// The temporary folder is declared before the platform because the platform's configuration is
// built from its path; members are initialised in this order and destroyed in reverse.
struct Library {
    test::TempFolder tmp;
    Platform platform;
    explicit Library(const std::string& folder = "pictures") : platform(config(tmp / folder)) {
        platform.trace().set_capture(true);
    }
    static PlatformConfig config(const std::string& folder) {
        PlatformConfig c;
        c.pictures_dir = folder;
        c.book_id = "sample";
        return c;
    }
    PhotoLibrary& photos() { return platform.photos(); }

    // Saves and ticks until the answer comes; the answer never comes in the call itself.
    Result<std::string> save(const Image& image) {
        std::optional<Result<std::string>> got;
        Connection c =
            photos().save(std::make_shared<Image>(image), [&](const Result<std::string>& r) { got = r; });
        EXPECT_FALSE(got);
        // Ten steps at most, so a lost answer fails the test instead of hanging it.
        for (int i = 0; i < 10 && !got; ++i) platform.step();
        EXPECT_TRUE(got);
        return got.value_or(Result<std::string>::failure("no answer"));
    }
    // Sorted because directory iteration has no fixed order. Every entry is listed, so a leftover
    // temporary would show up too.
    std::vector<std::string> files(const std::string& folder = "pictures") {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(tmp / folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<nlohmann::json> traced(const std::string& kind) {
        return test::traced(platform.trace(), kind);
    }
};

// One half-transparent corner pixel in an otherwise opaque image makes the comparison after
// reading the PNG back cover alpha as well as colour.
Image picture(uint32_t rgb) {
    Image img(4, 3, Color::rgb(rgb));
    img.set_pixel(0, 0, Image::premultiplied(Color::rgb(0x000000, 0.5)));
    return img;
}

}  // namespace

TEST(PhotoLibrary, AcceptsAFolderThatIsThereOrCanBeMade) {
    test::TempFolder tmp;
    tmp.write("plain_file", "x");
    fs::create_directories(tmp / "there");
    struct Case {
        std::string folder;
        bool accepts;
    } cases[] = {
        {"", false},
        {tmp / "there", true},
        {tmp / "there/", true},
        {tmp / "missing", true},
        {tmp / "missing/and/deeper", true},
        {tmp / "plain_file", false},
        {tmp / "plain_file/pictures", false},
    };
    Platform platform;
    for (auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // Built directly on each folder; the platform lends only its scheduler. Missing folders
        // count as usable however deep, while a regular file rules out both itself and any path
        // through it.
        PhotoLibrary photos(platform.scheduler(), nullptr, c.folder, "sample");
        EXPECT_EQ(photos.accepts_images(), c.accepts);
    }
}

TEST(PhotoLibrary, EachPictureGetsTheLowestFreeNumberAndNothingIsReplaced) {
    Library lib("made/on/the/way");
    ASSERT_TRUE(lib.photos().accepts_images());
    auto first = lib.save(picture(0xFF8100));
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_EQ(*first, "sample-1.png");
    auto second = lib.save(picture(0x0072D7));
    ASSERT_TRUE(second.ok()) << second.error();
    EXPECT_EQ(*second, "sample-2.png");

    // Each file holds its own picture; the first keeps its bytes.
    auto one = read_png(lib.tmp / "made/on/the/way/sample-1.png");
    ASSERT_TRUE(one.ok()) << one.error();
    EXPECT_EQ(*one, picture(0xFF8100));
    EXPECT_EQ(*read_png(lib.tmp / "made/on/the/way/sample-2.png"), picture(0x0072D7));

    // A gap is filled; a file of someone else's is left alone.
    fs::remove(lib.tmp / "made/on/the/way/sample-1.png");
    // Numbers 2 and 3 are now taken and 1 is free, so the next two saves must get 1 and then 4.
    lib.tmp.write("made/on/the/way/sample-3.png", "not ours");
    EXPECT_EQ(*lib.save(picture(0x000000)), "sample-1.png");
    EXPECT_EQ(*lib.save(picture(0x000000)), "sample-4.png");
    EXPECT_EQ(test::read_file(lib.tmp / "made/on/the/way/sample-3.png"), "not ours");
    EXPECT_EQ(lib.files("made/on/the/way"),
              (std::vector<std::string>{"sample-1.png", "sample-2.png", "sample-3.png", "sample-4.png"}));

    // Four saves succeeded, as 1, 2, 1 again and 4; the file written by the test itself leaves no
    // trace entry.
    auto saved = lib.traced("photo_saved");
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[3]["file"], "sample-4.png");
}

TEST(PhotoLibrary, AFailureIsReportedAndLeavesNoTemporary) {
    Library lib;
    // Asked while nothing exists at the path, so the later save meets a folder that has gone bad
    // since the check.
    ASSERT_TRUE(lib.photos().accepts_images());
    // The folder becomes a regular file after the library was asked.
    lib.tmp.write("pictures", "a file now");
    auto r = lib.save(picture(0xFF0000));
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("pictures"), std::string::npos) << r.error();
    auto failed = lib.traced("photo_failed");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0]["reason"], r.error());
    // Lists the root of the temporary folder, where a temporary file left next to the blocked path
    // would appear.
    EXPECT_EQ(lib.files("."), std::vector<std::string>{"pictures"});

    // A folder that cannot take the file: the temporary goes again.
    Library full;
    fs::create_directories(full.tmp / "pictures");
    // Directories take the names of numbers 1 to 3. They count as occupied, so the picture becomes
    // number 4 and the folder holds four entries.
    for (int n = 1; n <= 3; ++n)
        fs::create_directories(full.tmp / ("pictures/sample-" + std::to_string(n) + ".png"));
    EXPECT_EQ(*full.save(picture(0xFF0000)), "sample-4.png");
    EXPECT_EQ(full.files().size(), 4u) << "no temporary is left beside the pictures";
}

// A page that is gone hears nothing of its save, and the picture is still written.
TEST(PhotoLibrary, ADroppedSaveStillWritesThePicture) {
    Library lib;
    bool heard = false;
    Connection c = lib.photos().save(std::make_shared<Image>(picture(0x00C4FF)),
                                     [&](const Result<std::string>&) { heard = true; });
    // Disconnected before the first step, while the answer is still outstanding.
    c.disconnect();
    for (int i = 0; i < 5; ++i) lib.platform.step();
    EXPECT_FALSE(heard);
    // Dropping the listener must not leave a call queued in the scheduler.
    EXPECT_EQ(lib.platform.scheduler().pending_call_count(), 0u);
    EXPECT_EQ(lib.files(), std::vector<std::string>{"sample-1.png"});
}
