/*
 * Drives the packer both as the built program, through a shell, and as the library calls
 * check_bundle and pack_bundle, and expects the two to agree. Bundles are written into a temporary
 * folder, so the tests can break a manifest step by step and see which stage of checking speaks
 * up. The exit status is part of what is tested: 0 for success, 1 for a bundle with problems, 2
 * when the program gets no arguments.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "platform/bundle/BundlePacker.hpp"
#include "platform/files/FolderSource.hpp"
#include "platform/files/ZipSource.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;

namespace {
struct ToolRun {
    int status;
    std::string output;
};

// Standard error is folded into the output, so a test sees messages from either stream. The status
// stays -1 when the shell cannot be started or the command ends by a signal, which no expected
// exit code matches.
ToolRun run(const std::string& command) {
    ToolRun r{-1, {}};
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) r.output += buf;
    // pclose waits for the command to end and gives a wait status, not an exit code, so it has to
    // be unpacked with the W macros.
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

const std::string PACK = std::string(LLYFR_BIN_DIR) + "/llyfr-pack";

void broken_bundle(const test::TempFolder& tmp) {
    tmp.write("broken.llb/bundle.json", R"({
  "format": 1,
  "root": "A",
  "leaves": { "pic": { "image": "img/missing.png" }, "fake": { "image": "img/fake.png" } },
  "symbols": {
    "A": {
      "labels": [ { "name": "go", "frame": 1 }, { "name": "go", "frame": 2 } ],
      "layers": [ { "keys": [ { "frame": 1, "symbol": "Nowhere" } ] } ]
    }
  }
})");
    tmp.write("broken.llb/img/fake.png", "not a picture");
}
}  // namespace

TEST(BundlePacker, ReportsEveryProblemAsFileLineMessage) {
    test::TempFolder tmp;
    broken_bundle(tmp);
    // The parser's problems come first; once the manifest reads, the whole-manifest checks run.
    PackReport first = check_bundle(tmp / "broken.llb");
    // Exactly one problem, although the missing picture and the unknown symbol are in the manifest
    // too: those belong to the later checks.
    ASSERT_EQ(first.problems.size(), 1u);
    EXPECT_EQ(first.problems[0],
              tmp / "broken.llb/bundle.json" + ":7: label \"go\" is given twice in symbol \"A\"");

    tmp.write("broken.llb/bundle.json", R"({
  "format": 1,
  "root": "A",
  "leaves": { "pic": { "image": "img/missing.png" }, "fake": { "image": "img/fake.png" } },
  "symbols": {
    "A": { "layers": [ { "keys": [ { "frame": 1, "symbol": "Nowhere" } ] } ] }
  }
})");
    ToolRun r = run(PACK + " " + (tmp / "broken.llb") + " " + (tmp / "out.llb"));
    EXPECT_EQ(r.status, 1) << r.output;
    std::string where = tmp / "broken.llb/bundle.json";
    EXPECT_NE(r.output.find(where + ":4: file img/missing.png is not in the bundle"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find(where + ":6: symbol \"Nowhere\" is not defined"), std::string::npos) << r.output;
    // A refused bundle must leave no output file behind.
    EXPECT_FALSE(std::filesystem::exists(tmp / "out.llb"));

    // Files that exist but cannot be decoded are found once the references resolve.
    tmp.write("broken.llb/bundle.json", R"({
  "format": 1,
  "root": "A",
  "leaves": { "fake": { "image": "img/fake.png" } },
  "symbols": { "A": {} }
})");
    ToolRun fake = run(PACK + " --check " + (tmp / "broken.llb"));
    EXPECT_EQ(fake.status, 1);
    // Only the file and line are pinned here; the wording after them is left free.
    EXPECT_NE(fake.output.find(where + ":4: "), std::string::npos) << fake.output;
    EXPECT_EQ(run(PACK).status, 2);
}

TEST(BundlePacker, PacksWhatTheManifestNamesAndTheSameFolderGivesTheSameBytes) {
    test::TempFolder tmp;
    std::string src = std::string(LLYFR_TEST_DATA) + "/bundles/roundtrip.llb";
    EXPECT_EQ(run(PACK + " --check " + src).status, 0);
    ToolRun r = run(PACK + " " + src + " " + (tmp / "a.llb"));
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(pack_bundle(src, tmp / "b.llb").ok());
    // The first archive comes from the program and the second from the library, so equal bytes
    // show both that packing is repeatable and that the two routes match.
    auto a = read_whole_file(tmp / "a.llb", 1 << 20), b = read_whole_file(tmp / "b.llb", 1 << 20);
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(*a, *b);
    auto zip = ZipSource::open_bytes(std::make_shared<const Bytes>(*a), "a.llb");
    ASSERT_TRUE(zip.ok());
    EXPECT_EQ((*zip)->entry_count(), 4u);  // bundle.json, the picture, the SVG, the sound
    EXPECT_TRUE((*zip)->is_file("art/arrow.svg"));

    // A packed bundle is checked as it is, and packs again to the same bytes.
    ToolRun packed = run(PACK + " --check " + (tmp / "a.llb"));
    EXPECT_EQ(packed.status, 0) << packed.output;
    EXPECT_EQ(packed.output, "");
    ASSERT_TRUE(pack_bundle(tmp / "a.llb", tmp / "c.llb").ok());
    EXPECT_EQ(*a, *read_whole_file(tmp / "c.llb", 1 << 20));
}

TEST(BundlePacker, CheckTellsWhatIsWrongWithAPackedBundle) {
    test::TempFolder tmp;
    std::string src = std::string(LLYFR_TEST_DATA) + "/bundles/roundtrip.llb";
    ASSERT_TRUE(pack_bundle(src, tmp / "good.llb").ok());
    auto good = read_whole_file(tmp / "good.llb", 1 << 20);
    ASSERT_TRUE(good.ok());
    // A zip keeps its directory at the end, so the first half of a good archive starts like a zip
    // but has lost the part needed to read it.
    tmp.write("cut.llb", std::string(good->begin(), good->begin() + static_cast<long>(good->size() / 2)));
    tmp.write("text.llb", "not a zip");
    std::filesystem::create_directories(tmp / "empty.llb");
    struct Case {
        const char* name;
        std::string problem;
    } cases[] = {
        {"cut.llb", tmp / "cut.llb" + ": not a packed bundle ("},
        {"text.llb", tmp / "text.llb" + ": not a packed bundle ("},
        {"missing.llb", tmp / "missing.llb" + ": there is no such bundle folder or file"},
        {"empty.llb", tmp / "empty.llb/bundle.json: no bundle.json in " + (tmp / "empty.llb")},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ToolRun r = run(PACK + " --check " + (tmp / c.name));
        EXPECT_EQ(r.status, 1);
        // rfind with position 0 matches only at the start of the output, so the problem must be
        // the first thing printed. The first two cases end at an open bracket, leaving the detail
        // after it free.
        EXPECT_EQ(r.output.rfind(c.problem, 0), 0u) << r.output;
    }
}
