/*
 * Checks that cleaning turns broken bytes into replacement characters while keeping valid text,
 * and that offsets and counts go by code points, not bytes.
 */
#include <gtest/gtest.h>

#include "platform/core/Utf8.hpp"

using namespace llyfr;

TEST(Utf8, CleanKeepsValidTextAndMendsTheRest) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"Ŵ ŷ â", "Ŵ ŷ â"},
        {"a\r\nb\rc\nd", "a\nb\nc\nd"},
        {std::string("a\0b\x07\tc\x7f", 7), "ab\tc"},
        {"\xC0\xAF", "\uFFFD\uFFFD"},            // overlong '/'
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {"x\xE2\x82", "x\uFFFD\uFFFD"},          // cut short
    };
    for (auto& c : cases) EXPECT_EQ(utf8::clean(c.in), c.out) << c.in;
}

TEST(Utf8, OffsetsCountCodePoints) {
    // Encoded lengths are 1, 2, 2 and 3 bytes, so starts fall at 0, 1, 3, 5; the last offset, 8,
    // is the end.
    std::string s = "aŵ\u0302€";
    auto o = utf8::offsets(s);
    EXPECT_EQ(o, (std::vector<size_t>{0, 1, 3, 5, 8}));
    EXPECT_EQ(utf8::count(s), 4u);
}
