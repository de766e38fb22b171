/*
 * Checks the driver list that preferred_drivers gives for a described machine: its environment
 * variable, config texts, file names that may show a JACK server, and whether a server is named.
 * An empty result stands for no preference.
 */
#include <gtest/gtest.h>

#include "platform/audio/SoundOutputOrder.hpp"

using namespace llyfr;
using sound_output_order::Machine;
using sound_output_order::preferred_drivers;

// JACK goes behind the desktop outputs only where nobody chose the outputs and no JACK
// server could be the one that plays.
TEST(SoundOutputOrder, JackGoesLastOnlyWhereNothingSpeaksForIt) {
    const std::string shipped_config = "[general]\n#drivers = pulse,alsa\n# drivers=jack\n[pulse]\n";
    struct Case {
        const char* what;
        Machine machine;
        std::string expected;
    };
    // The trailing comma lets OpenAL Soft go on to its other drivers, JACK among them, when these
    // two fail.
    const Case cases[] = {
        {"nothing set", {}, "pulse,alsa,"},
        {"the packaged config, all commented",
         {"", {shipped_config}, {"jack_db-1000", "sem.x"}, false},
         "pulse,alsa,"},
        {"the user's variable", {"jack", {}, {}, false}, ""},
        {"a config that names drivers",
         {"", {shipped_config, "[general]\n  drivers = oss\n"}, {}, false},
         ""},
        {"a jack2 server's socket", {"", {}, {"jack_default_1000_0"}, false}, ""},
        {"a jack1 server's folder", {"", {}, {"jack-1000"}, false}, ""},
        {"a server named", {"", {}, {}, true}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(preferred_drivers(c.machine), c.expected) << c.what;
}
