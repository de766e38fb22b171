/*
 * Checks the value type that the store keeps: its trip to JSON and back, what its parser refuses,
 * its text and boolean forms, and reading it as the wrong kind.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/store/StoreValue.hpp"

using namespace llyfr;

namespace {

StoreValue mound(int id, int growth, int seed) {
    return StoreValue::Record{{"id", id}, {"growth", growth}, {"seedId", seed}};
}

}  // namespace

TEST(StoreValue, JsonRoundTripKeepsKindAndValue) {
    const StoreValue cases[] = {
        StoreValue(),
        true,
        false,
        3,
        -2.5,
        "cy",
        "",
        "ŵ ŷ \"quoted\" \\ back",
        StoreValue::List{true, false, false},
        StoreValue::List{},
        StoreValue::List{mound(1, 2, 7), mound(2, 0, 0)},
        StoreValue::Record{},
    };
    for (auto& v : cases) {
        auto json = v.to_json();
        auto back = StoreValue::from_json(json);
        ASSERT_TRUE(back.has_value()) << json;
        EXPECT_EQ(*back, v) << json;
    }
    EXPECT_EQ(StoreValue(3).to_json(), "3");
    // JSON has no way to write NaN, so it becomes null and would not come back as a number.
    EXPECT_EQ(StoreValue(std::nan("")).to_json(), "null");
}

TEST(StoreValue, RejectsWhatIsNotJsonOrNestedTooDeep) {
    for (const char* bad : {"", "{", "tru", "[1,]", "\x01\x02"})
        EXPECT_FALSE(StoreValue::from_json(bad)) << bad;
    // The brackets are balanced, so only their depth can be the reason for refusing them.
    EXPECT_FALSE(StoreValue::from_json(std::string(10000, '[') + std::string(10000, ']')));
    // Brackets inside texts do not count as nesting.
    EXPECT_TRUE(StoreValue::from_json("\"" + std::string(500, '[') + "\""));
}

TEST(StoreValue, TurnedIntoTextAndBoolean) {
    struct Case {
        StoreValue v;
        const char* text;
        bool truthy;
    };
    const Case cases[] = {
        {true, "true", true},
        {false, "false", false},
        {"true", "true", true},
        {"yes", "yes", true},
        {"false", "false", true},  // a non-empty text is true as a boolean
        {"", "", false},
        {1, "1", true},
        {0, "0", false},
        {1.5, "1.5", true},
        {std::nan(""), "NaN", false},
        {StoreValue(), "null", false},
        {StoreValue::List{true, false}, "true,false", true},
    };
    for (auto& c : cases) {
        // A list is joined with commas and no brackets, unlike its JSON form, and NaN keeps its
        // name here while to_json() gives null.
        EXPECT_EQ(c.v.to_text(), c.text);
        EXPECT_EQ(c.v.truthy(), c.truthy) << c.text;
    }
}

TEST(StoreValue, WrongKindReadsAsEmpty) {
    StoreValue n = 4;
    EXPECT_EQ(n.as_text(), "");
    EXPECT_TRUE(n.as_list().empty());
    EXPECT_FALSE(n.as_bool());
    // A value that is not a record has no fields, and a missing field gives the same null pointer.
    // The pointer therefore has to be checked before it is followed, as the ASSERT below does.
    EXPECT_EQ(n.field("id"), nullptr);
    auto m = mound(3, 1, 9);
    ASSERT_NE(m.field("seedId"), nullptr);
    EXPECT_EQ(m.field("seedId")->as_number(), 9);
    EXPECT_EQ(m.field("missing"), nullptr);
}
