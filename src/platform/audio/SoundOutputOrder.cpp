/*
 * Decides whether to set OpenAL's driver order and does so through the environment. The decision
 * itself is a pure function of a Machine record, while apply gathers that record from environment
 * variables, configuration files and /dev/shm. Any sign that somebody chose the outputs, or that a
 * JACK server runs, leaves the order untouched.
 */
#include "platform/audio/SoundOutputOrder.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace llyfr::sound_output_order {

namespace {

// A "drivers" line that is not commented out, in any section.
bool names_drivers(const std::string& text) {
    // Matches the key by prefix and then insists on an equals sign after optional blanks: "drivers
    // = alsa" counts, while "drivers-x = 1" does not, because the first character after the prefix
    // is a dash.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        std::string_view rest(line);
        rest.remove_prefix(start);
        if (rest.substr(0, 7) != "drivers") continue;
        rest.remove_prefix(7);
        auto eq = rest.find_first_not_of(" \t");
        if (eq != std::string_view::npos && rest[eq] == '=') return true;
    }
    return false;
}

bool jack_server_running(const std::vector<std::string>& names) {
    // jack2 keeps a socket "jack_<server>_<uid>_<n>", jack1 a folder "jack-<uid>"; the
    // "jack_db-<uid>" the JACK library leaves behind is no sign of a server.
    for (const auto& n : names)
        if (n.rfind("jack-", 0) == 0 || (n.rfind("jack_", 0) == 0 && n.rfind("jack_db", 0) != 0)) return true;
    return false;
}

// Lists candidate paths whether or not the files exist; apply skips those that do not open. One
// file naming the drivers is enough, so the order of the list does not affect the answer.
std::vector<std::string> config_paths() {
    std::vector<std::string> out;
    auto env = [](const char* name) -> std::string {
        // getenv returns null for an unset variable, and a std::string must not be built from
        // null, so unset and empty look the same to the code below.
        const char* v = std::getenv(name);
        return v ? v : "";
    };
    std::string dirs = env("XDG_CONFIG_DIRS");
    if (dirs.empty()) dirs = "/etc/xdg";
    std::istringstream list(dirs);
    for (std::string d; std::getline(list, d, ':');)
        if (!d.empty()) out.push_back(d + "/alsoft.conf");
    out.push_back("/etc/openal/alsoft.conf");
    if (std::string home = env("HOME"); !home.empty()) {
        out.push_back(home + "/.alsoftrc");
        std::string config_home = env("XDG_CONFIG_HOME");
        out.push_back((config_home.empty() ? home + "/.config" : config_home) + "/alsoft.conf");
    }
    if (std::string given = env("ALSOFT_CONF"); !given.empty()) out.push_back(given);
    return out;
}

}  // namespace

std::string preferred_drivers(const Machine& machine) {
    // The checks only ever give a reason to stay out of the way; the list is returned when none of
    // them applies.
    if (!machine.drivers_variable.empty() || machine.jack_server_named) return {};
    for (const auto& text : machine.config_files)
        if (names_drivers(text)) return {};
    if (jack_server_running(machine.shared_memory_names)) return {};
    // The empty last entry keeps OpenAL's other outputs, after these two.
    return "pulse,alsa,";
}

void apply() {
    static std::once_flag once;
    std::call_once(once, [] {
        Machine m;
        if (const char* v = std::getenv("ALSOFT_DRIVERS")) m.drivers_variable = v;
        m.jack_server_named = std::getenv("JACK_DEFAULT_SERVER") != nullptr;
        // These two settle the answer already, so the files and the folder need not be read.
        if (!m.drivers_variable.empty() || m.jack_server_named) return;
        for (const auto& path : config_paths()) {
            std::ifstream in(path);
            if (!in) continue;
            std::ostringstream text;
            text << in.rdbuf();
            m.config_files.push_back(text.str());
        }
        std::error_code ec;
        // With the error code, a /dev/shm that cannot be opened gives an empty listing instead of
        // an exception, which reads as no JACK server.
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ec))
            m.shared_memory_names.push_back(entry.path().filename().string());
        if (std::string drivers = preferred_drivers(m); !drivers.empty())
            setenv("ALSOFT_DRIVERS", drivers.c_str(), 0);
    });
}

}  // namespace llyfr::sound_output_order
