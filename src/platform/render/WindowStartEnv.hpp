#pragma once
// Two settings of the environment, held only while the window library starts its video, that
// spare work whose outcome is known in advance. Everything set is taken away again when this
// goes, so programs the book starts later (a browser for a link) see the environment we were
// given. Must be made and dropped while no other thread can read the environment.
//
// - No session bus: when the environment names no session bus, none listens at
//   $XDG_RUNTIME_DIR/bus, and no dbus-launch is installed to start one, the D-Bus library would
//   still fork and try to run dbus-launch from every folder of PATH, to fail. The bus address
//   is then given as one that fails at once, with no child.
// - Compose table cache: X parses the locale's compose table (5,700 lines for UTF-8) for the
//   input method at every start unless the user has a cache for it. Unless the user already
//   keeps one (~/.compose-cache, or $XCOMPOSECACHE), X is pointed at a cache folder of our own,
//   $XDG_CACHE_HOME/llyfr/compose, where it writes the parsed table once and maps it from
//   then on. X never uses a user's cache for root, so root is left alone.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace llyfr {

class WindowStartEnv {
public:
    // What the choice looks at, so that tests can give it a machine of their own.
    struct Machine {
        std::function<std::optional<std::string>(const std::string&)> env;  // a variable, if set
        std::function<bool(const std::string&)> exists;                     // any kind of file
        std::function<bool(const std::string&)> executable;
        bool root_or_setuid = false;  // X then ignores a user's compose cache
    };
    struct Plan {
        // The bus address to give, when no session bus can be had.
        std::optional<std::string> bus_address;
        // The compose cache folder to make and name.
        std::optional<std::string> compose_cache;
        bool operator==(const Plan&) const = default;
    };
    static Plan plan(const Machine& machine);
    // This process's environment and files.
    static Machine this_machine();

    // Applies plan(this_machine()).
    WindowStartEnv();
    ~WindowStartEnv();
    WindowStartEnv(const WindowStartEnv&) = delete;
    WindowStartEnv& operator=(const WindowStartEnv&) = delete;

    // The variables this set, to be unset again when it goes.
    const std::vector<std::string>& set_names() const { return _set; }

private:
    std::vector<std::string> _set;
};

}  // namespace llyfr
