#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "platform/Platform.hpp"
#include "platform/log/Log.hpp"
#include "platform/trace/Trace.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;

namespace {

using Json = nlohmann::ordered_json;

std::string as_library_writes(const Json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// Lines are written straight rather than through a JSON tree: each must read exactly as the
// JSON library writes the same object (readers match on the text).
TEST(Trace, LinesReadAsTheJsonLibraryWritesThem) {
    Platform p;
    p.trace().set_capture(true);
    p.run_for(0.1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<TraceField> fields;
        Json expected;  // the fields, as the library holds them
    };
    const std::vector<Case> cases = {
        {{{"n", 786432}, {"neg", -5LL}, {"whole", true}, {"none", nullptr}},
         {{"n", 786432}, {"neg", -5}, {"whole", true}, {"none", nullptr}}},
        {{{"one", 1.0}, {"tenth", 0.1}, {"big", 1e300}, {"tiny", 2.5e-7}, {"nan", nan}},
         {{"one", 1.0}, {"tenth", 0.1}, {"big", 1e300}, {"tiny", 2.5e-7}, {"nan", nan}}},
        {{{"quote", "say \"hi\"\\"}, {"ctl", "a\tb\n\x01"}, {"cy", "Dyma Dorrik. Ci bach brown ŵ"}},
         {{"quote", "say \"hi\"\\"}, {"ctl", "a\tb\n\x01"}, {"cy", "Dyma Dorrik. Ci bach brown ŵ"}}},
        {{{"broken", std::string("ab\xff\xfe"
                                 "c")}},
         {{"broken", std::string("ab\xff\xfe"
                                 "c")}}},
        {{{"list", std::vector<std::string>{"a", "b\"", ""}}, {"empty", std::vector<std::string>{}}},
         {{"list", {"a", "b\"", ""}}, {"empty", Json::array()}}},
        {{{"raw", RawJson{"[1, 2,3]"}}, {"bad", RawJson{"{oops"}}}, {{"raw", {1, 2, 3}}, {"bad", "{oops"}}},
        // A key given twice keeps its first place and its last value.
        {{{"a", 1}, {"b", 2}, {"a", 3}}, {{"a", 3}, {"b", 2}}},
    };
    for (const auto& c : cases) {
        p.trace().clear_captured();
        p.trace().emit("probe", c.fields);
        ASSERT_EQ(p.trace().captured().size(), 1u);
        Json j;
        j["tick"] = p.scheduler().tick_count();
        j["t"] = std::round(p.scheduler().now() * 1000.0) / 1000.0;
        j["event"] = "probe";
        for (auto& [k, v] : c.expected.items()) j[k] = v;
        EXPECT_EQ(p.trace().captured()[0], as_library_writes(j));
    }
}

// A reader following the file sees each line within a tenth of a second of ticks, a log line
// at once, and everything once the trace is closed.
TEST(Trace, LinesReachTheFileSoon) {
    test::TempFolder dir;
    std::string path = dir / "t.jsonl";
    Platform p;
    ASSERT_TRUE(p.trace().open(path));
    p.trace().emit("first");
    p.step();
    EXPECT_NE(file_text(path).find("\"first\""), std::string::npos) << "the first line waits";
    p.trace().emit("second");
    std::this_thread::sleep_for(Trace::FLUSH_EVERY + std::chrono::milliseconds(20));
    p.step();
    EXPECT_NE(file_text(path).find("\"second\""), std::string::npos);
    p.trace().emit("third");
    log_line("something went wrong");
    EXPECT_NE(file_text(path).find("something went wrong"), std::string::npos) << "a log line waits";
    p.trace().emit("fourth");
    p.trace().close();
    EXPECT_NE(file_text(path).find("\"fourth\""), std::string::npos);
}
