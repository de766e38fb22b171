#pragma once
// OpenAL Soft (as packaged here) tries JACK before the desktop's sound server, and a JACK
// library it loaded stays mapped even when no JACK server answers: about 2 MiB of every run
// (the library and the database library it brings) for nothing. Where nobody chose the
// outputs and no JACK server is running, the player asks for PulseAudio and ALSA first and
// keeps every other output after them, so a JACK-only machine, or one told otherwise, plays
// as before.

#include <string>
#include <string_view>
#include <vector>

namespace llyfr::sound_output_order {

struct Machine {
    // ALSOFT_DRIVERS as set, or empty.
    std::string drivers_variable;
    // The text of each OpenAL configuration file present.
    std::vector<std::string> config_files;
    // The names in /dev/shm, where a running JACK server keeps its socket or folder.
    std::vector<std::string> shared_memory_names;
    // JACK_DEFAULT_SERVER is set: a server is chosen by name.
    bool jack_server_named = false;
};

// The driver list to give OpenAL, or empty to leave its own order.
std::string preferred_drivers(const Machine& machine);

// Reads this machine's settings and sets ALSOFT_DRIVERS when preferred_drivers asks for it.
// Before the first OpenAL device is opened; later calls do nothing.
void apply();

}  // namespace llyfr::sound_output_order
