/*
 * Checks how SoundLibrary resolves names: the first sound under a name stays, an empty name or a
 * null sound is turned away, and find_first takes the first candidate that exists.
 */
#include <gtest/gtest.h>

#include "platform/audio/SoundLibrary.hpp"

using namespace llyfr;

namespace {
SoundPtr named(const char* n) { return Sound::decoded(n, 1000, 1, std::vector<int16_t>(10)); }
}  // namespace

TEST(SoundLibrary, FirstDefinitionWinsAndLookupsNameWhatWasTried) {
    SoundLibrary lib;
    auto first = named("first");
    EXPECT_TRUE(lib.add("spot_cy", first));
    EXPECT_FALSE(lib.add("spot_cy", named("second")));
    EXPECT_FALSE(lib.add("", named("nameless")));
    EXPECT_FALSE(lib.add("nothing", nullptr));
    EXPECT_EQ(lib.find("spot_cy"), first);
    EXPECT_EQ(lib.size(), 1u);

    auto hit = lib.find_first({"spot_cy", "spot"});
    EXPECT_EQ(hit.sound, first);
    EXPECT_EQ(hit.name, "spot_cy");
    auto miss = lib.find_first({"spot_en", "spot"});
    EXPECT_EQ(miss.sound, nullptr);
    // The error lists the candidates in the order they were tried.
    EXPECT_NE(miss.error.find("\"spot_en\" or \"spot\""), std::string::npos) << miss.error;
}
