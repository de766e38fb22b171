#pragma once
// Runs a program of the build as a child process, with its output captured and a time limit,
// for tests of whole runs.

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace llyfr::test {

struct ProgramResult {
    int exit_code = -1;  // -1: killed by a signal (see signal) or not started
    int signal = 0;
    bool timed_out = false;
    std::string out, err;
};

// `env` entries replace or add variables; a value of std::nullopt removes one.
ProgramResult run_program(const std::string& path, const std::vector<std::string>& args,
                          const std::map<std::string, std::optional<std::string>>& env = {},
                          std::chrono::milliseconds limit = std::chrono::seconds(60));

// A child left running (a server, a display); stopped and reaped when this goes.
class Child {
public:
    Child() = default;
    // Its output goes nowhere; file descriptors without close-on-exec are inherited.
    Child(const std::string& path, const std::vector<std::string>& args,
          const std::map<std::string, std::optional<std::string>>& env = {});
    ~Child() { stop(); }
    Child(Child&& o) noexcept : _pid(o._pid) { o._pid = -1; }
    Child& operator=(Child&&) = delete;
    bool running() const { return _pid > 0; }
    pid_t pid() const { return _pid; }
    // `sig` (SIGTERM), then SIGKILL if it has not gone within `grace`; returns the wait status.
    int stop(std::chrono::milliseconds grace = std::chrono::seconds(5), int sig = SIGTERM);

private:
    pid_t _pid = -1;
};

// A virtual X display for tests of a real window (Xvfb picks a free number), stopped when this
// goes. name() is empty when Xvfb is not installed or did not start.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const std::string& screen = "1280x720x24");
    const std::string& name() const { return _name; }

private:
    std::optional<Child> _server;
    std::string _name;
};

// A program on PATH, or empty.
std::string find_on_path(const std::string& name);

}  // namespace llyfr::test
