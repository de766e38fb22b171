#include <gtest/gtest.h>

#include "platform/Platform.hpp"
#include "platform/display/Clip.hpp"

using namespace llyfr;

TEST(Clip, Smoke) {
    Platform p;
    auto c = std::make_shared<Clip>(10);
    p.stage().add_child(c);
    p.step();
    EXPECT_EQ(c->current_frame(), 1);
    p.step();
    EXPECT_EQ(c->current_frame(), 2);
}
