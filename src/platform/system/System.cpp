/*
 * Opens web links through an external program and reports the operating system's name. open_url()
 * first asks refusal() for a reason not to open the link, traces the decision, and then starts the
 * opener if launching is on. Started processes are kept in _children, and one timer polls them and
 * re-arms itself until the list is empty. The destructor passes those still running to detached
 * threads.
 */
#include "platform/system/System.hpp"

#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include "platform/log/Log.hpp"
#include "platform/time/Scheduler.hpp"
#include "platform/trace/Trace.hpp"

extern char** environ;

namespace llyfr {

namespace {

// How often finished openers are looked for while any runs (seconds).
constexpr Seconds REAP_INTERVAL = 0.25;

std::string uname_sysname() {
    utsname u{};
    if (uname(&u) != 0 || !u.sysname[0]) return "unknown";
    return u.sysname;
}

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

System::System(Scheduler& scheduler, Trace* trace, Options options)
    : _scheduler(scheduler),
      _trace(trace),
      _options(std::move(options)),
      _os_name(_options.os_name.empty() ? uname_sysname() : _options.os_name) {}

System::~System() {
    // The timer's callback uses this object, so it is stopped before anything else. The detached
    // threads below hold only a pid.
    _reaper.disconnect();
    reap_finished();
    // Openers still running when we go are waited for on a thread of their own, so none is
    // left a zombie for the rest of the process.
    for (int pid : _children)
        std::thread([pid] {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
}

std::string System::refusal(std::string_view url) {
    if (url.size() > MAX_URL_BYTES)
        return "the link is longer than " + std::to_string(MAX_URL_BYTES) + " bytes";
    // Read as unsigned, so bytes of 0x80 and above are not taken for control characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return "the link holds a space or a control character";
    size_t rest = 0;
    if (starts_with_nocase(url, "https://"))
        rest = 8;
    else if (starts_with_nocase(url, "http://"))
        rest = 7;
    else
        return "only http and https links are opened";
    // After the scheme, "me@host:80/a" is cut to "me@host:80", then "host:80", then "host". The
    // cut at the last "@" comes before the port is removed, because user information may itself
    // hold a colon.
    std::string_view authority = url.substr(rest);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    std::string_view host = authority;
    // An IPv6 address holds colons, so it is taken from between its brackets: "[::1]:80" gives
    // "::1". Without a closing bracket the host comes out empty and the link is refused.
    if (!host.empty() && host.front() == '[')
        host = host.substr(1, host.find(']') == std::string_view::npos ? 0 : host.find(']') - 1);
    else
        host = host.substr(0, host.find(':'));
    if (host.empty()) return "the link names no host";
    return {};
}

bool System::open_url(const std::string& url) {
    std::string why = refusal(url);
    if (!why.empty()) {
        // The link may be anything a list held: the log gets a bounded piece of it.
        std::string shown = url.size() > 200 ? url.substr(0, 200) + "..." : url;
        log_line("System: [open_url] " + why + "; not opened: " + shown);
        if (_trace) _trace->emit("open_url", {{"url", url}, {"allowed", false}, {"reason", why}});
        return false;
    }
    // Traced before the start, so "allowed" tells of the link check only; the opener may still
    // fail to start.
    if (_trace) _trace->emit("open_url", {{"url", url}, {"allowed", true}});
    if (!_options.launch) return true;

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The opener would inherit this thread's blocked signals and any ignored ones; it gets an
    // empty mask and default handling for these three.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Copies, because argv wants pointers to writable characters.
    std::string program = _options.opener;
    std::string arg = url;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    int err = posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (err != 0) {
        log_line("System: [open_url] " + program + " could not be started (" + std::strerror(err) +
                 "); the link stays closed");
        return false;
    }
    _children.push_back(pid);
    // One timer serves all openers; if it is already waiting, it will find the new one as well.
    if (!_reaper.connected()) _reaper = _scheduler.call_later(REAP_INTERVAL, [this] { reap(); });
    return true;
}

void System::reap() {
    reap_finished();
    if (!_children.empty()) _reaper = _scheduler.call_later(REAP_INTERVAL, [this] { reap(); });
}

void System::reap_finished() {
    for (size_t i = 0; i < _children.size();) {
        // Waits for each pid by itself, not for any child, so children started elsewhere in the
        // process keep their exit status for their own waiter. WNOHANG returns 0 for one still
        // running.
        pid_t r = waitpid(_children[i], nullptr, WNOHANG);
        // ECHILD means there is no such child left to wait for; keeping the pid would leave the
        // timer running for good.
        if (r == _children[i] || (r < 0 && errno == ECHILD)) {
            // The next entry moves into this slot, so i stays: with 7 and 8 listed and 7 finished,
            // 8 is looked at next at index 0.
            _children.erase(_children.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

}  // namespace llyfr
