/*
 * Runs the three file readers of the book against a small temporary book folder. Each announces
 * its outcome by an event, LOAD_COMPLETE or LOAD_FAILED, but at different times: the XML reader
 * before its load call returns, the two bundle readers in a later tick of the platform. Tests
 * therefore attach their listeners before they load, and step the platform before they look at a
 * bundle. cleanUp ends a reader's work, and with it any event still to come.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "book/files/AssetFileStream.hpp"
#include "book/files/AssetImgFileStream.hpp"
#include "book/files/XMLFileStream.hpp"
#include "platform/Platform.hpp"
#include "platform/audio/AudioEngine.hpp"
#include "platform/bundle/BundlePacker.hpp"
#include "platform/bundle/SymbolSpace.hpp"
#include "support/LogCapture.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
using namespace llyfr::book;

namespace {

// A book folder with a few XML files and bundles, the smallest that shows each behaviour.
struct Book {
    test::TempFolder dir;
    Book() {
        dir.write("xml/language_en.xml", "<lang>\n  <text id=\"hello\">Hello</text>\n</lang>\n");
        dir.write("xml/broken.xml", "<lang>\n  <text>\n</lang>\n");
        std::filesystem::create_directories(dir / "swf/story");
        std::filesystem::copy(std::string(LLYFR_TEST_DATA) + "/bundles/roundtrip.llb",
                              dir / "swf/story/folder.llb", std::filesystem::copy_options::recursive);
        // Packed from the copied folder, so the same content exists in both forms and one test can
        // run over either.
        auto report = pack_bundle(dir / "swf/story/folder.llb", dir / "swf/story/packed.llb");
        EXPECT_TRUE(report.ok());
        // A root far larger than the display, and one whose drawing starts at (-50, -50).
        bundle("swf/big.llb", R"("rect": [0, 0, 2000, 1000], "fill": "#ff0000")");
        bundle("swf/negative.llb", R"("rect": [-50, -50, 100, 100], "fill": "#0000ff")");
        // Has the name of a bundle but no archive inside, to provoke a failure while reading and
        // not while finding the file.
        dir.write("swf/junk.llb", std::string(500, 'j'));
    }
    // Writes a folder bundle with one symbol whose single frame holds the given shape. The symbol
    // is exported under the bundle's own path, which is why a test can later create it by that
    // path.
    void bundle(const std::string& path, const std::string& item) {
        dir.write(path + "/bundle.json", R"({"format": 1, "root": "R", "exports": {")" + path +
                                             R"(": "R"}, "symbols": {"R": {"layers": [{"keys": [
            {"frame": 1, "leaf": {"shape": [{)" +
                                             item + R"(}]}}]}]}}})");
    }
    PlatformConfig config() const {
        PlatformConfig c;
        c.book_dir = dir.path();
        return c;
    }
};

// Counts the events of one reader. The handlers keep a pointer to this object, so it must not be
// copied or moved while the reader may still report.
template <class Reader>
struct Watch {
    int completes = 0;
    std::vector<LoadFailedEvent> failures;
    explicit Watch(Reader& r) {
        // The event name is taken from the reader because the names differ: "load_completed" for
        // XML, "load_complete" for bundles.
        r.add_event_listener(r.LOAD_COMPLETE, [this](Event&) { ++completes; });
        // Copies the event, so that path and reason can be checked after the dispatch is over.
        r.add_event_listener(r.LOAD_FAILED,
                             [this](Event& e) { failures.push_back(*e.as<LoadFailedEvent>()); });
    }
};

// Loads of bundles are finished inside step, so nothing arrives until this is called.
void run(Platform& p, int ticks = 3) {
    for (int i = 0; i < ticks; ++i) p.step();
}

}  // namespace

// Callers may use the data on the line after loadXML, without a tick in between. The handler reads
// it as well, which shows that the document is in place before the event goes out.
TEST(XMLFileStream, CompletesBeforeLoadXMLReturns) {
    Book book;
    Platform platform(book.config());
    test::LogCapture log;
    XMLFileStream reader(platform);
    bool valid_in_handler = false;
    reader.add_event_listener(reader.LOAD_COMPLETE, [&](Event&) {
        valid_in_handler = reader.getXMLData().root().child("text").text() == "Hello";
    });
    // Before a load there is an empty document to ask, not a null one.
    EXPECT_FALSE(reader.getXMLData().valid());
    reader.loadXML("xml/language_en.xml");
    EXPECT_TRUE(valid_in_handler);
    EXPECT_EQ(reader.getXMLData().root().child("text").attribute("id"), "hello");
    EXPECT_EQ(log.count_containing({"loading xml: app:/xml/language_en.xml"}), 1u);
    EXPECT_EQ(std::string(XMLFileStream::LOAD_COMPLETE), "load_completed");
}

TEST(AssetFileStream, CompletesLaterAndCleanUpStopsClipsAndSounds) {
    for (const char* path : {"swf/story/packed.llb", "swf/story/folder.llb"}) {
        Book book;
        Platform platform(book.config());
        test::LogCapture log;
        AssetFileStream reader(platform);
        Watch watch(reader);
        reader.loadAsset(path);
        // Null until the load completes, so a caller has to wait for the event.
        EXPECT_EQ(reader.getData(), nullptr) << "nothing before completion";
        EXPECT_EQ(watch.completes, 0) << "completion is never inside loadAsset";
        EXPECT_EQ(log.count_containing({std::string("loading asset: app:/") + path}), 1u);
        run(platform, 1);
        ASSERT_EQ(watch.completes, 1) << path;
        auto root = reader.getData();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(std::string(reader.LOAD_COMPLETE), "load_complete");

        // The clips start to play once the root is on the stage; loading alone sounds nothing.
        platform.stage().add_child(root);
        // Shares ownership of the scene, and root does the same for the tree, so both can be
        // examined after the reader has let go of them.
        auto scene = std::static_pointer_cast<Clip>(root->shared_child(root->find("scene")));
        run(platform, 2);  // frame 2 starts the scene's sound
        EXPECT_EQ(platform.audio().playing_count(), 1u);
        reader.cleanUp();
        EXPECT_EQ(reader.getData(), nullptr);
        EXPECT_EQ(platform.audio().playing_count(), 0u);
        // Taken after cleanUp, so the five ticks that follow would show any clip still running.
        int frame = scene->current_frame();
        platform.stage().add_child(root);  // even put back on the stage, it stays still
        run(platform, 5);
        EXPECT_EQ(scene->current_frame(), frame);
    }
}

// The picture has the size of the root and not of the display, so a root 2000 wide keeps its right
// edge. It starts at the root's origin: a drawing from -50 to 50 fills just the first 50 pixels
// each way of a picture 100 wide.
TEST(AssetImgFileStream, PicturesTheRootAtItsOwnSizeAndUnloadsAtOnce) {
    Book book;
    Platform platform(book.config());
    struct Case {
        const char* path;
        int width, height;
        std::vector<std::pair<Point, uint32_t>> pixels;  // where, which colour
    };
    const Case cases[] = {
        {"swf/big.llb", 2000, 1000, {{{1999, 999}, 0xFF0000}, {{1500, 500}, 0xFF0000}}},
        // The root spans -50..50: the picture is 100 wide, the part left of 0 is cut off and
        // the rest of the picture is white.
        {"swf/negative.llb", 100, 100, {{{10, 10}, 0x0000FF}, {{49, 49}, 0x0000FF}, {{60, 60}, 0xFFFFFF}}},
    };
    for (auto& c : cases) {
        AssetImgFileStream reader(platform);
        Watch watch(reader);
        reader.loadAsset(c.path);
        EXPECT_EQ(reader.getData(), nullptr);
        run(platform, 1);
        ASSERT_EQ(watch.completes, 1) << c.path;
        auto bmp = reader.getData();
        ASSERT_NE(bmp, nullptr);
        ASSERT_EQ(bmp->image()->width(), c.width) << c.path;
        ASSERT_EQ(bmp->image()->height(), c.height) << c.path;
        for (auto& [at, rgb] : c.pixels) {
            Color px = bmp->image()->color_at(static_cast<int>(at.x), static_cast<int>(at.y));
            EXPECT_EQ(px.to_rgb(), rgb) << c.path << " at " << at.x << "," << at.y;
            // to_rgb leaves out the alpha, so it is checked by itself: also the white part is
            // opaque.
            EXPECT_EQ(px.a, 1.0);
        }
        reader.cleanUp();
        EXPECT_EQ(reader.getData(), nullptr);
        // The bundle is gone, but what it exported stays for the run.
        auto again = platform.symbols().create(c.path);
        ASSERT_NE(again, nullptr) << c.path;
        EXPECT_EQ(again->bounds().width, c.width);
    }
}

// A failure gives exactly one LOAD_FAILED and no completion, with the path as the caller wrote it
// and the reason also in the log. The path that climbs out of the book folder is refused for that,
// not for being absent.
TEST(FileReaders, FailuresAreReportedWithPathAndReason) {
    Book book;
    Platform platform(book.config());
    struct Case {
        const char* reader;
        const char* path;
        const char* reason;
    };
    const Case cases[] = {
        {"xml", "xml/missing.xml", "does not exist"},
        {"xml", "xml/broken.xml", "xml/broken.xml:3"},
        {"xml", "../outside.xml", "outside"},
        {"asset", "swf/missing.llb", "does not exist"},
        {"asset", "swf/junk.llb", "not a readable zip archive"},
        {"picture", "swf/missing.llb", "does not exist"},
        {"picture", "swf/junk.llb", "not a readable zip archive"},
    };
    for (auto& c : cases) {
        test::LogCapture log;
        std::string kind = c.reader;
        std::vector<LoadFailedEvent> failures;
        int completes = 0;
        if (kind == "xml") {
            XMLFileStream r(platform);
            Watch w(r);
            r.loadXML(c.path);
            // Copied without a single tick, so an XML failure has to arrive inside loadXML.
            failures = w.failures;  // before loadXML returned
            completes = w.completes;
            EXPECT_FALSE(r.getXMLData().valid());
        } else if (kind == "asset") {
            AssetFileStream r(platform);
            Watch w(r);
            r.loadAsset(c.path);
            EXPECT_TRUE(w.failures.empty()) << "failures come later, as completions do";
            run(platform);
            failures = w.failures;
            completes = w.completes;
            // After a failed load the data stays null, as before any load.
            EXPECT_EQ(r.getData(), nullptr);
        } else {
            AssetImgFileStream r(platform);
            Watch w(r);
            r.loadAsset(c.path);
            run(platform);
            failures = w.failures;
            completes = w.completes;
        }
        EXPECT_EQ(completes, 0) << c.path;
        ASSERT_EQ(failures.size(), 1u) << kind << " " << c.path;
        EXPECT_EQ(failures[0].path, c.path);
        EXPECT_NE(failures[0].reason.find(c.reason), std::string::npos)
            << c.path << ": " << failures[0].reason;
        EXPECT_GE(log.count_containing({c.reason}), 1u) << c.path;
    }
}

// One path would complete and the other fail, so both outcomes are shown to be withheld. The three
// ticks are more than the single one in which the same bundle completes in the test above.
TEST(AssetFileStream, CleanUpDuringALoadMeansNoEventLater) {
    Book book;
    Platform platform(book.config());
    for (const char* path : {"swf/story/packed.llb", "swf/missing.llb"}) {
        AssetFileStream reader(platform);
        Watch watch(reader);
        reader.loadAsset(path);
        reader.cleanUp();
        run(platform);
        EXPECT_EQ(watch.completes, 0) << path;
        EXPECT_TRUE(watch.failures.empty()) << path;
    }
}
