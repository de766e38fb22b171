#include "platform/render/WindowStartEnv.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace llyfr {

namespace {

// Where the D-Bus library looks for dbus-launch: its own install folder, then PATH as execvp
// reads it (unset: the C library's default; an empty entry: the current folder).
constexpr const char* DBUS_LAUNCH_INSTALLED = "/usr/bin/dbus-launch";
constexpr const char* DEFAULT_PATH = "/bin:/usr/bin";
// /dev/null is no folder, so a connection to this fails at once, whatever the machine holds.
constexpr const char* NO_BUS_ADDRESS = "unix:path=/dev/null/no-session-bus";

bool set_and_not_empty(const std::optional<std::string>& v) { return v && !v->empty(); }

bool can_autolaunch(const WindowStartEnv::Machine& m) {
    if (m.executable(DBUS_LAUNCH_INSTALLED)) return true;
    std::string path = m.env("PATH").value_or(DEFAULT_PATH);
    std::string_view rest = path;
    while (true) {
        auto colon = rest.find(':');
        std::string_view dir = rest.substr(0, colon);
        if (m.executable((dir.empty() ? std::string(".") : std::string(dir)) + "/dbus-launch")) return true;
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

}  // namespace

WindowStartEnv::Plan WindowStartEnv::plan(const Machine& m) {
    Plan p;
    // The D-Bus library forks for a bus only for an X display, with no bus named or listening.
    if (set_and_not_empty(m.env("DISPLAY")) && !m.env("DBUS_SESSION_BUS_ADDRESS")) {
        auto runtime = m.env("XDG_RUNTIME_DIR");
        bool listening = set_and_not_empty(runtime) && m.exists(*runtime + "/bus");
        if (!listening && !can_autolaunch(m)) p.bus_address = NO_BUS_ADDRESS;
    }

    auto home = m.env("HOME");
    if (!m.root_or_setuid && !m.env("XCOMPOSECACHE") && set_and_not_empty(home) &&
        !m.exists(*home + "/.compose-cache")) {
        auto cache = m.env("XDG_CACHE_HOME");
        // Only an absolute cache home counts, as the XDG rules say.
        std::string base = set_and_not_empty(cache) && (*cache)[0] == '/' ? *cache : *home + "/.cache";
        p.compose_cache = base + "/llyfr/compose";
    }
    return p;
}

WindowStartEnv::Machine WindowStartEnv::this_machine() {
    Machine m;
    m.env = [](const std::string& name) -> std::optional<std::string> {
        const char* v = std::getenv(name.c_str());
        if (!v) return std::nullopt;
        return std::string(v);
    };
    m.exists = [](const std::string& path) {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0;
    };
    m.executable = [](const std::string& path) {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
    };
    m.root_or_setuid = ::getuid() == 0 || ::getuid() != ::geteuid() || ::getgid() != ::getegid();
    return m;
}

WindowStartEnv::WindowStartEnv() {
    Plan p = plan(this_machine());
    if (p.bus_address && ::setenv("DBUS_SESSION_BUS_ADDRESS", p.bus_address->c_str(), 0) == 0)
        _set.emplace_back("DBUS_SESSION_BUS_ADDRESS");
    if (p.compose_cache) {
        std::error_code ec;
        std::filesystem::create_directories(*p.compose_cache, ec);
        if (!ec && ::setenv("XCOMPOSECACHE", p.compose_cache->c_str(), 0) == 0)
            _set.emplace_back("XCOMPOSECACHE");
    }
}

WindowStartEnv::~WindowStartEnv() {
    for (auto& name : _set) ::unsetenv(name.c_str());
}

}  // namespace llyfr
