// Bundles made to break the loader. Each must end in a clear outcome within a few ticks:
// refused with a reason, or loaded with the bad part left out. Nothing may be written.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Platform.hpp"
#include "platform/bundle/BundleLoader.hpp"
#include "platform/bundle/LoadedBundle.hpp"
#include "platform/render/SvgLeaf.hpp"
#include "support/LogCapture.hpp"
#include "support/TempFolder.hpp"
#include "support/ZipWriter.hpp"

using namespace llyfr;

namespace {
const std::string MALFORMED = std::string(LLYFR_TEST_DATA) + "/malformed/";

// Opened as binary so the bytes reach the archive unchanged. A file that cannot be opened gives an
// empty string.
std::string read_text(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// The smallest manifest used here that loads: one root symbol with nothing in it. Cases built on
// it fail only because of what is put around it.
const std::string TINY = R"({"format": 1, "root": "A", "symbols": {"A": {}}})";

struct Case {
    std::string name;
    // An entry's optional third value is the size it claims, whatever its text really holds:
    // 0xFFFFFFF0 is 16 bytes short of 4 GiB, and 200u << 20 is 200 MiB.
    std::vector<test::ZipEntry> entries;
    const char* refused_because;  // null: loads
};

std::vector<Case> cases() {
    // Places the picture as a child named "pic", the name the test later looks up to inspect the
    // result.
    std::string svg_leaf = R"({"format": 1, "root": "A", "symbols": {"A": {"layers": [{"keys": [
        {"frame": 1, "leaf": {"svg": "pic.svg"}, "name": "pic"}]}]}}})";
    std::vector<Case> out = {
        {"climbing entry names",
         {{"bundle.json", TINY}, {"../evil.txt", "x"}, {"/tmp/llyfr-evil.txt", "x"}},
         nullptr},
        {"manifest naming a file outside",
         {{"bundle.json",
           R"({"format": 1, "root": "A", "leaves": {"e": {"image": "../evil.png"}}, "symbols": {"A": {}}})"},
          {"../evil.png", "x"}},
         "leads outside"},
        {"gigabytes declared", {{"bundle.json", TINY, 0xFFFFFFF0u}}, "MiB"},
        {"manifest over its cap", {{"bundle.json", TINY, 200u << 20}}, "limit"},
        {"cyclic symbols", {{"bundle.json", read_text(MALFORMED + "bundles/cycle.json")}}, "places itself"},
        {"10,000-deep nesting",
         {{"bundle.json", read_text(MALFORMED + "bundles/deep.json")}},
         "nests deeper"},
        {"malformed JSON",
         {{"bundle.json", read_text(MALFORMED + "bundles/bad.json")}},
         "bundle.json:4: bundle.json is not valid JSON"},
        {"no manifest", {{"other.json", TINY}}, "has no file bundle.json"},
        {"missing leaf file", {{"bundle.json", read_text(MALFORMED + "bundles/missing_leaf.json")}}, nullptr},
        {"newer format",
         {{"bundle.json", R"({"format": 7, "root": "A", "symbols": {"A": {}}})"}},
         "newer than this program reads"},
    };
    // Files in the svg folder become cases by being there. Such a file must let the bundle load
    // while its picture comes out empty and something is logged, so a drawing that renders does
    // not belong in that folder.
    for (auto& f : std::filesystem::directory_iterator(MALFORMED + "svg"))
        out.push_back({"svg " + f.path().filename().string(),
                       {{"bundle.json", svg_leaf}, {"pic.svg", read_text(f.path())}},
                       nullptr});
    return out;
}
}  // namespace

TEST(HostileBundle, EndsInAClearOutcomeAndWritesNothing) {
    test::TempFolder cwd;
    auto old = std::filesystem::current_path();
    // Working from an empty folder makes a write to a relative path show up in the checks at the
    // end.
    std::filesystem::current_path(cwd.path());
    for (auto& c : cases()) {
        Platform platform;
        test::LogCapture log;
        BundleLoader loader(platform);
        auto bytes = std::make_shared<const Bytes>(test::write_zip(c.entries));
        loader.load_bytes(bytes, "hostile.llb");
        std::string failure;
        bool complete = false;
        // The listeners are added after load_bytes, which works because the outcome is only
        // delivered during a platform step.
        loader.add_event_listener(BundleLoader::FAILED,
                                  [&](Event& e) { failure = e.as<BundleLoadEvent>()->reason; });
        loader.add_event_listener(BundleLoader::COMPLETE, [&](Event&) { complete = true; });
        // Stops at the first outcome and gives up after three steps, so a loader that hangs on to
        // a bundle fails the expectations below instead of looping on.
        for (int i = 0; i < 3 && !complete && failure.empty(); ++i) platform.step();
        if (c.refused_because) {
            EXPECT_FALSE(complete) << c.name;
            EXPECT_NE(failure.find(c.refused_because), std::string::npos) << c.name << ": " << failure;
            // The reason must also reach the log, once, together with the bundle's name.
            EXPECT_EQ(log.count_containing({"hostile.llb", c.refused_because}), 1u) << c.name;
        } else {
            ASSERT_TRUE(complete) << c.name << ": " << failure;
            auto root = loader.bundle()->root();
            // Bundles without a child of this name skip the picture checks.
            if (auto* pic = root->find("pic")) {
                // The leaf is there, showing nothing, and the log says why.
                EXPECT_EQ(pic->bounds().width, 0) << c.name;
                EXPECT_GE(log.count(), 1u) << c.name;
            }
            // Loading is not enough: the root is put on the stage and stepped, so trouble that
            // only appears when the content runs comes out here.
            platform.stage().add_child(root);
            for (int i = 0; i < 3; ++i) platform.step();
        }
    }
    std::filesystem::current_path(old);
    // The climbing entries could land in three places: this folder, the absolute path in /tmp, or,
    // for "../evil.txt", the parent of the working folder.
    EXPECT_TRUE(std::filesystem::is_empty(cwd.path()));
    EXPECT_FALSE(std::filesystem::exists("/tmp/llyfr-evil.txt"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(cwd.path()).parent_path() / "evil.txt"));
}

TEST(HostileBundle, BytesThatAreNoZipFailWithAReason) {
    Platform platform;
    BundleLoader loader(platform);
    // 300 equal bytes cannot contain a zip signature, so this fails at opening the archive, before
    // a manifest is looked for.
    loader.load_bytes(std::make_shared<const Bytes>(Bytes(300, 0x42)), "junk.llb");
    std::string failure;
    loader.add_event_listener(BundleLoader::FAILED,
                              [&](Event& e) { failure = e.as<BundleLoadEvent>()->reason; });
    platform.step();
    EXPECT_NE(failure.find("not a readable zip archive"), std::string::npos) << failure;
    EXPECT_EQ(loader.bundle(), nullptr);
}
