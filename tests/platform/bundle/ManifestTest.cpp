/*
 * Exercises the manifest reader in its two stages: parse_manifest turns the text into symbols,
 * layers and keyframes, and check_manifest then looks at the whole, such as references, cycles and
 * files. Both add to one list of problems, and the tests judge them by line and wording. A good
 * manifest from the test data shows what is read; small faulty ones written in place show what is
 * refused. Oversized inputs show that limits on depth and count apply, and a last test follows
 * shape paths into pen commands.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/bundle/Manifest.hpp"

using namespace llyfr;

namespace {
std::string read_text(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// The whole-manifest checks run only on a manifest that parsed without problems, so a test sees
// the findings of one stage at a time. The files_exist flag answers for whatever path is asked
// about.
std::vector<ManifestProblem> problems_of(const std::string& json, bool files_exist = true) {
    std::vector<ManifestProblem> problems;
    Manifest m = parse_manifest(json, problems);
    if (problems.empty())
        check_manifest(
            m, json, [files_exist](const std::string&) { return files_exist; }, problems);
    return problems;
}
}  // namespace

TEST(Manifest, ReadsSymbolsLayersAndContinuingKeyframes) {
    std::string json = read_text(std::string(LLYFR_TEST_DATA) + "/bundles/roundtrip.llb/bundle.json");
    std::vector<ManifestProblem> problems;
    Manifest m = parse_manifest(json, problems);
    check_manifest(
        m, json, [](const std::string&) { return true; }, problems);
    // The streamed message is built only when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(problems.empty()) << problems.front().message;

    EXPECT_EQ(m.root, "Page");
    const SymbolDef* scene = m.symbol("Scene");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->frames, 30);
    EXPECT_EQ(scene->labels, (std::vector<FrameLabel>{{"start", 1}, {"roll", 5}, {"end_sound", 30}}));
    EXPECT_EQ(scene->stops, std::vector<int>{30});
    ASSERT_EQ(scene->frame_sounds.size(), 1u);
    EXPECT_EQ(scene->frame_sounds[0].symbol, "click");

    // The ball's later keyframes continue the first one: same object, same name, and the
    // values they leave out carried over.
    const auto& keys = scene->layers[0].keys;
    ASSERT_EQ(keys.size(), 4u);
    // Equal instance numbers are what tells the timeline to keep one object across keyframes.
    EXPECT_EQ(keys[1].instance, keys[0].instance);
    EXPECT_EQ(keys[2].instance, keys[0].instance);
    EXPECT_EQ(keys[2].name, "ball");
    EXPECT_EQ(keys[1].state.y, 20);
    EXPECT_EQ(keys[2].state, (ChildState{110, 70, 1, 1, 90, 0.5, true}));
    // The last keyframe empties the layer, so it has no child to continue.
    EXPECT_EQ(keys[3].child, KeyDef::None);
    EXPECT_TRUE(keys[1].tween);

    // Children before the symbols that place them.
    auto pos = [&](const std::string& s) {
        // The order list holds symbol indices, so the name is first turned into its index; a name
        // that is not in the manifest makes at() throw.
        return std::find(m.order.begin(), m.order.end(), m.symbol_index.at(s)) - m.order.begin();
    };
    EXPECT_LT(pos("Ball"), pos("Scene"));
    EXPECT_LT(pos("Scene"), pos("Page"));
    // These three files and bundle.json itself make up the whole of this bundle.
    EXPECT_EQ(m.files(), (std::vector<std::string>{"img/sky.png", "art/arrow.svg", "audio/click.wav"}));
}

TEST(Manifest, ProblemsNameTheirLine) {
    struct Case {
        const char* name;
        std::string json;
        // Counted from 1. It is 0 where no single line can be named, as when "format" is absent
        // altogether.
        int line;
        const char* says;
    };
    const std::string head = "{\n\"format\": 1,\n\"root\": \"A\",\n";
    const Case cases[] = {
        {"not JSON", "{\n\"format\": 1,\n\"root\": ]\n}", 3, "not valid JSON"},
        {"number beyond any type", "{\n\"format\": 1e999999,\n\"root\": \"A\"\n}", 0, "cannot be read"},
        {"newer format", "{\n\"format\": 2,\n\"root\": \"A\", \"symbols\": {}\n}", 2,
         "newer than this program reads"},
        {"no format", "{\n\"root\": \"A\", \"symbols\": {}\n}", 0, "no \"format\""},
        {"typo in a key",
         head + "\"symbols\": { \"A\": { \"layers\": [ { \"keys\": [\n{ \"frame\": 1, \"leaf\": { \"shape\": "
                "[] }, \"scalex\": 2 }\n] } ] } }\n}",
         5, "unknown key \"scalex\""},
        {"keyframes out of order",
         head + "\"symbols\": { \"A\": { \"layers\": [ { \"keys\": [\n{ \"frame\": 5, \"empty\": true },\n{ "
                "\"frame\": 3, \"empty\": true }\n] } ] } }\n}",
         6, "increasing frame order"},
        {"label twice",
         head + "\"symbols\": { \"A\": { \"labels\": [\n{ \"name\": \"go\", \"frame\": 1 },\n{ \"name\": "
                "\"go\", \"frame\": 2 }\n] } }\n}",
         6, "given twice"},
        {"symbol twice", head + "\"symbols\": {\n\"A\": {},\n\"A\": {}\n}\n}", 6, "given twice"},
        {"continues nothing",
         head +
             "\"symbols\": { \"A\": { \"layers\": [ { \"keys\": [\n{ \"frame\": 1, \"x\": 3 }\n] } ] } }\n}",
         5, "continue"},
        {"unknown symbol",
         head + "\"symbols\": { \"A\": { \"layers\": [ { \"keys\": [\n{ \"frame\": 1, \"symbol\": \"Nope\" "
                "}\n] } ] } }\n}",
         5, "\"Nope\" is not defined"},
        {"unknown root", "{\n\"format\": 1,\n\"root\": \"Z\",\n\"symbols\": { \"A\": {} }\n}", 3,
         "root symbol \"Z\""},
        {"cycle",
         head +
             "\"symbols\": {\n\"A\": { \"layers\": [ { \"keys\": [ { \"frame\": 1, \"symbol\": \"B\" } ] } ] "
             "},\n\"B\": { \"layers\": [ { \"keys\": [ { \"frame\": 1, \"symbol\": \"A\" } ] } ] }\n}\n}",
         5, "places itself"},
        {"mask layer missing",
         head + "\"symbols\": { \"A\": { \"layers\": [\n{ \"name\": \"m\" },\n{ \"masked_by\": \"m\" }\n] } "
                "}\n}",
         6, "not a mask layer"},
        {"frames too few", head + "\"symbols\": { \"A\": {\n\"frames\": 2,\n\"stops\": [5]\n} }\n}", 5,
         "frame 5 is used"},
        {"bad colour",
         head + "\"leaves\": { \"d\": { \"shape\": [ { \"rect\": [0,0,1,1],\n\"fill\": \"red\" } ] } "
                "},\n\"symbols\": { \"A\": {} }\n}",
         5, "colour"},
        {"missing file",
         head + "\"leaves\": {\n\"sky\": { \"image\": \"img/none.png\" }\n},\n\"symbols\": { \"A\": {} }\n}",
         5, "img/none.png is not in the bundle"},
        {"path out of the bundle",
         head + "\"leaves\": {\n\"sky\": { \"image\": \"../x.png\" }\n},\n\"symbols\": { \"A\": {} }\n}", 5,
         "outside"},
    };
    for (auto& c : cases) {
        // Only this case pretends that files are absent; elsewhere that answer could add problems
        // the case is not about.
        bool files = std::string(c.name) != "missing file";
        auto problems = problems_of(c.json, files);
        ASSERT_FALSE(problems.empty()) << c.name;
        bool found = false;
        std::string all;
        for (auto& p : problems) {
            // Wording and line must match in the same problem. Further problems are allowed, and
            // are listed if the wanted one is not found.
            found = found || (p.message.find(c.says) != std::string::npos && p.line == c.line);
            all += "\n  " + std::to_string(p.line) + ": " + p.message;
        }
        EXPECT_TRUE(found) << c.name << " wants line " << c.line << " \"" << c.says << "\"; got" << all;
    }
}

// Three small texts that would be costly to follow blindly: deep brackets, a long chain of
// symbols, and a fan that multiplies. In each the first problem must name the limit that was hit.
TEST(Manifest, HostileShapesHitALimitNotTheStack) {
    // 10,000 levels of brackets.
    std::string deep = "{\"format\":1,\"root\":\"A\",\"symbols\":{\"A\":" + std::string(10000, '[') +
                       std::string(10000, ']') + "}}";
    auto p1 = problems_of(deep);
    ASSERT_FALSE(p1.empty());
    EXPECT_NE(p1[0].message.find("nests deeper"), std::string::npos) << p1[0].message;

    // 10,000 symbols each placing the next.
    std::string chain = "{\"format\":1,\"root\":\"S0\",\"symbols\":{";
    for (int i = 0; i < 10000; ++i) {
        if (i) chain += ",";
        chain += "\"S" + std::to_string(i) + "\":{";
        // The last symbol places nothing, so the chain ends and is refused for its depth, not as a
        // cycle or for an undefined name.
        if (i + 1 < 10000)
            chain += "\"layers\":[{\"keys\":[{\"frame\":1,\"symbol\":\"S" + std::to_string(i + 1) + "\"}]}]";
        chain += "}";
    }
    chain += "}}";
    auto p2 = problems_of(chain);
    ASSERT_FALSE(p2.empty());
    EXPECT_NE(p2[0].message.find("limit of 64"), std::string::npos) << p2[0].message;

    // Ten levels of ten instances each: a symbol "bomb" of 10^10 clips.
    std::string fan = "{\"format\":1,\"root\":\"F0\",\"symbols\":{\"F10\":{}";
    // F10 is empty and each symbol from F9 down to F0 places the next one in ten layers. The
    // nesting is far below 64 levels, so only the count of objects can refuse it, though the text
    // holds just 100 keyframes.
    for (int i = 9; i >= 0; --i) {
        fan += ",\"F" + std::to_string(i) + "\":{\"layers\":[";
        for (int k = 0; k < 10; ++k)
            fan += std::string(k ? "," : "") + "{\"keys\":[{\"frame\":1,\"symbol\":\"F" +
                   std::to_string(i + 1) + "\"}]}";
        fan += "]}";
    }
    fan += "}}";
    auto p3 = problems_of(fan);
    ASSERT_FALSE(p3.empty());
    EXPECT_NE(p3[0].message.find("more than 100000 objects"), std::string::npos) << p3[0].message;
}

TEST(Manifest, ShapePathsBecomePenCommands) {
    // Puts the path into a one-leaf manifest and returns the commands of its first shape, or none
    // if the leaf or shape was dropped. The path is pasted in as it is, so it must not contain
    // quotes or backslashes.
    auto shape_of = [](const std::string& path, std::vector<ManifestProblem>& problems) {
        std::string json = R"({"format": 1, "root": "A", "leaves": {"s": {"shape": [{"path": ")" + path +
                           R"(", "fill": "#000000"}]}}, "symbols": {"A": {}}})";
        Manifest m = parse_manifest(json, problems);
        return m.leaves.empty() || m.leaves[0].shape.empty() ? std::vector<PathCommand>{}
                                                             : m.leaves[0].shape[0].path;
    };
    std::vector<ManifestProblem> problems;
    // The quadratic curve after a closed subpath starts where that subpath began.
    auto cmds = shape_of("M 10 10 L 40 10 Z Q 40 40 10 40", problems);
    ASSERT_TRUE(problems.empty()) << problems.front().message;
    // One command for each letter of the path; the quadratic curve is turned into a cubic one.
    ASSERT_EQ(cmds.size(), 4u);
    EXPECT_EQ(cmds[2].kind, PathCommand::Close);
    ASSERT_EQ(cmds[3].kind, PathCommand::Cubic);
    // Had the pen stayed at 40,10 after the close, this point would be 40,30 instead.
    EXPECT_EQ(cmds[3].p[0], (Point{30, 30}));  // 10 + 2/3 * (40 - 10)
    // The second control point is reckoned from the curve's end: x is 10 + 2/3 * (40 - 10) = 30,
    // and y stays 40 because the end and the control point share it.
    EXPECT_EQ(cmds[3].p[1], (Point{30, 40}));
    EXPECT_EQ(cmds[3].p[2], (Point{10, 40}));

    // In turn: drawing before any move, a move with one number, an unknown letter, a cubic curve
    // with four of its six numbers, and an empty path. Each gives a single problem, not a string
    // of follow-on ones.
    for (const char* bad : {"L 1 1", "M 0", "M 0 0 X 1 1", "M 0 0 C 1 1 2 2", ""}) {
        // A fresh list for each path, so that problems from one do not count towards the next.
        std::vector<ManifestProblem> p;
        shape_of(bad, p);
        EXPECT_EQ(p.size(), 1u) << "\"" << bad << "\"";
    }
}
