/*
 * Checks how a text is read as a frame number or a label, and what it resolves to on a clip with
 * 100 frames.
 */
#include <gtest/gtest.h>

#include "platform/display/Clip.hpp"
#include "platform/display/FrameRef.hpp"

using namespace llyfr;

TEST(FrameRef, DigitsAreFrameNumbersInRangeAndAnythingElseALabel) {
    // The label "12" sits on frame 50, yet the text "12" gives frame 12: digits alone are read as
    // a number, even when out of range, and never tried as a label.
    Clip clip(100, {{"intro", 10}, {"end_sound", 90}, {"12", 50}});
    struct Ref {
        const char* text;
        std::optional<int> frame;
        bool label;
    } refs[] = {{"1", 1, false},
                {"100", 100, false},
                {"101", std::nullopt, false},
                {"0", std::nullopt, false},
                {"intro", 10, true},
                {"Intro", std::nullopt, true},
                {"end_sound", 90, true},
                {"12", 12, false},
                {"1.5", std::nullopt, true},
                {" 3", std::nullopt, true},
                {"", std::nullopt, true}};
    for (auto& r : refs) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(FrameRef::parse(r.text).resolve(clip), r.frame);
        EXPECT_EQ(FrameRef::parse(r.text).is_label(), r.label);
    }
}
