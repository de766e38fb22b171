/*
 * Checks which environment variables are set for the time a window starts: a D-Bus address that is
 * bound to fail, and a folder for X's compose cache. The first two tests ask plan() about a
 * FakeMachine, whose maps and sets answer in place of the real system, with each row changing one
 * bare machine. The last test builds a real WindowStartEnv in this process and checks that its
 * changes are undone when it goes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

#include "platform/render/WindowStartEnv.hpp"
#include "support/TempFolder.hpp"

namespace llyfr {
namespace {

struct FakeMachine {
    std::map<std::string, std::string> env;
    std::set<std::string> files;
    std::set<std::string> programs;
    bool root = false;

    // The callbacks keep a pointer to this object, so it must stay alive and in place while the
    // Machine is used. They see later changes to env, files and programs, but root is copied once.
    WindowStartEnv::Machine machine() const {
        WindowStartEnv::Machine m;
        m.env = [this](const std::string& n) -> std::optional<std::string> {
            // A variable that is set but empty comes back as an empty string and not as nullopt.
            // The row with an empty bus address depends on that difference.
            auto it = env.find(n);
            if (it == env.end()) return std::nullopt;
            return it->second;
        };
        // A program is a file too, so it exists under either set, but only the programs set makes
        // it executable. That lets a row place a dbus-launch that is there and cannot be run.
        m.exists = [this](const std::string& p) { return files.count(p) > 0 || programs.count(p) > 0; };
        m.executable = [this](const std::string& p) { return programs.count(p) > 0; };
        m.root_or_setuid = root;
        return m;
    }
};

// A user on an X display with nothing else: no bus, no dbus-launch, no compose cache.
FakeMachine bare() {
    FakeMachine f;
    f.env = {{"DISPLAY", ":0"}, {"HOME", "/home/ann"}, {"PATH", "/usr/local/bin:/usr/bin"}};
    return f;
}

// /dev/null is not a folder, so no socket can ever lie below it and connecting to this address
// fails.
const std::string NO_BUS = "unix:path=/dev/null/no-session-bus";

// In each row no_bus says whether the plan should name the failing address. Otherwise the plan
// must hold no address at all, which leaves the user's setting or the library's own search alone.
TEST(WindowStartEnv, GivesAFailingBusAddressOnlyWhenNoBusCanBeHad) {
    struct Case {
        const char* what;
        std::function<void(FakeMachine&)> change;
        bool no_bus;
    };
    const Case cases[] = {
        {"nothing to find a bus with", [](FakeMachine&) {}, true},
        {"the bus named",
         [](FakeMachine& f) { f.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=/run/user/1000/bus"; }, false},
        // Whatever it says, a variable that is set is the D-Bus library's to read.
        {"an empty bus address", [](FakeMachine& f) { f.env["DBUS_SESSION_BUS_ADDRESS"] = ""; }, false},
        {"a bus listening in the runtime folder",
         [](FakeMachine& f) {
             f.env["XDG_RUNTIME_DIR"] = "/run/user/1000";
             f.files.insert("/run/user/1000/bus");
         },
         false},
        {"a runtime folder with no bus in it",
         [](FakeMachine& f) { f.env["XDG_RUNTIME_DIR"] = "/run/user/1000"; }, true},
        {"dbus-launch installed", [](FakeMachine& f) { f.programs.insert("/usr/bin/dbus-launch"); }, false},
        {"dbus-launch on PATH", [](FakeMachine& f) { f.programs.insert("/usr/local/bin/dbus-launch"); },
         false},
        {"dbus-launch in a folder not on PATH",
         [](FakeMachine& f) { f.programs.insert("/opt/dbus/dbus-launch"); }, true},
        {"dbus-launch there but not executable",
         [](FakeMachine& f) { f.files.insert("/usr/bin/dbus-launch"); }, true},
        {"an empty PATH entry is the current folder",
         [](FakeMachine& f) {
             // The two colons enclose an empty entry, which stands for the current folder, so the
             // program is looked up as ./dbus-launch.
             f.env["PATH"] = "/usr/bin::/bin";
             f.programs.insert("./dbus-launch");
         },
         false},
        {"no PATH: the C library's default",
         [](FakeMachine& f) {
             // The bare machine's PATH does not contain /bin, so this program can be found only
             // through the default list used when PATH is missing.
             f.env.erase("PATH");
             f.programs.insert("/bin/dbus-launch");
         },
         false},
        // Without an X display the D-Bus library gives up without a child of its own.
        {"no X display", [](FakeMachine& f) { f.env.erase("DISPLAY"); }, false},
        {"Wayland only",
         [](FakeMachine& f) {
             f.env.erase("DISPLAY");
             f.env["WAYLAND_DISPLAY"] = "wayland-0";
         },
         false},
    };
    for (const Case& c : cases) {
        FakeMachine f = bare();
        c.change(f);
        auto plan = WindowStartEnv::plan(f.machine());
        EXPECT_EQ(plan.bus_address, c.no_bus ? std::optional<std::string>(NO_BUS) : std::nullopt) << c.what;
    }
}

// Here nullopt means that the plan names no cache. The rows also fix the order of choice: an
// absolute XDG_CACHE_HOME comes before HOME, and a relative one is passed over, which leads back
// to .cache under HOME.
TEST(WindowStartEnv, PointsXAtOurComposeCacheUnlessTheUserKeepsOne) {
    struct Case {
        const char* what;
        std::function<void(FakeMachine&)> change;
        std::optional<std::string> cache;
    };
    const Case cases[] = {
        {"a user with no cache", [](FakeMachine&) {}, "/home/ann/.cache/llyfr/compose"},
        {"a cache home of its own", [](FakeMachine& f) { f.env["XDG_CACHE_HOME"] = "/var/tmp/ann"; },
         "/var/tmp/ann/llyfr/compose"},
        {"a relative cache home does not count", [](FakeMachine& f) { f.env["XDG_CACHE_HOME"] = "cache"; },
         "/home/ann/.cache/llyfr/compose"},
        {"the user's own cache folder", [](FakeMachine& f) { f.files.insert("/home/ann/.compose-cache"); },
         std::nullopt},
        {"a cache named by the user", [](FakeMachine& f) { f.env["XCOMPOSECACHE"] = "/tmp/mine"; },
         std::nullopt},
        {"root, whose caches X never reads", [](FakeMachine& f) { f.root = true; }, std::nullopt},
        {"no home", [](FakeMachine& f) { f.env.erase("HOME"); }, std::nullopt},
    };
    for (const Case& c : cases) {
        FakeMachine f = bare();
        c.change(f);
        EXPECT_EQ(WindowStartEnv::plan(f.machine()).compose_cache, c.cache) << c.what;
    }
}

// What it sets goes when it goes; what was set before stays as it was. The process's own
// environment is made one with an X display and no bus or dbus-launch to be found (unless the
// machine has one installed where the D-Bus library always looks).
TEST(WindowStartEnv, PutsTheEnvironmentBackWhenItGoes) {
    // Keeps unset apart from empty, and copies the text at once because a later setenv or unsetenv
    // may invalidate the pointer that getenv returned.
    auto value = [](const std::string& name) -> std::optional<std::string> {
        const char* v = std::getenv(name.c_str());
        if (!v) return std::nullopt;
        return std::string(v);
    };
    auto put = [](const std::string& name, const std::optional<std::string>& v) {
        if (v)
            ::setenv(name.c_str(), v->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    };
    // Serves as both HOME and PATH, so no dbus-launch turns up on PATH and a cache folder made
    // under HOME stays out of the real user's home.
    test::TempFolder home;
    const std::map<std::string, std::optional<std::string>> machine = {
        {"DISPLAY", ":999"},
        {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
        {"XDG_RUNTIME_DIR", std::nullopt},
        {"XCOMPOSECACHE", std::nullopt},
        {"XDG_CACHE_HOME", std::nullopt},
        {"HOME", home.path()},
        {"PATH", home.path()}};
    std::map<std::string, std::optional<std::string>> saved;
    for (auto& [n, v] : machine) {
        // The old value has to be saved before put() replaces it, or the real environment could
        // not be restored at the end.
        saved[n] = value(n);
        put(n, v);
    }
    {
        // Lives only inside this block, so its destructor has run by the time the variables are
        // compared with the prepared machine.
        WindowStartEnv env;
        for (const auto& n : env.set_names()) {
            // at() throws for a name that is not in the map, so a variable newly set by
            // WindowStartEnv has to be added to the machine above as well.
            EXPECT_FALSE(machine.at(n).has_value()) << n << " was set already and must not be replaced";
            EXPECT_TRUE(value(n).has_value()) << n;
        }
    }
    for (auto& [n, v] : machine) EXPECT_EQ(value(n), v) << n;
    // Later tests in the same process need the real environment back. The checks above are
    // EXPECTs, which do not leave the test when they fail, so this line is still reached.
    for (auto& [n, v] : saved) put(n, v);
}

}  // namespace
}  // namespace llyfr
