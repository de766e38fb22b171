#pragma once
// The system's own services: opening an external link in the desktop's browser, and the name
// of the operating system.
//
// Only absolute http and https links with a host open (at most MAX_URL_BYTES, no spaces or
// control characters): a store-app or file link is refused, logged and traced, never handed
// on. A link that may open goes to the desktop's opener (`xdg-open`) as its one argument,
// started with posix_spawnp (no shell reads it); the finished opener is reaped on a later
// tick. Without a window (headless runs, tests) a link is only traced.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Connection.hpp"

namespace llyfr {

class Scheduler;
class Trace;

// The build's addresses (CMake cache LLYFR_APPLIST_SERVER and LLYFR_STORE_PROBE); empty by
// default.
std::string applist_build_server();
std::string store_build_probe();

class System {
public:
    static constexpr size_t MAX_URL_BYTES = 2048;

    struct Options {
        // Opens links for real (a window is open); false: links are only traced.
        bool launch = false;
        // The program that opens a link, found on PATH.
        std::string opener = "xdg-open";
        // Replaces the name uname gives (tests: "iPhone OS"); empty: uname's.
        std::string os_name;
    };

    // `trace` may be null.
    System(Scheduler& scheduler, Trace* trace, Options options);
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // Why `url` may not be opened; empty when it may.
    static std::string refusal(std::string_view url);

    // Opens `url` (see above). Traced "open_url" with `url`, `allowed` and, when refused,
    // `reason`. True when the link was accepted (and, with a window, its opener started).
    bool open_url(const std::string& url);

    // The operating system's name ("Linux"), or the one the options give.
    const std::string& os_name() const { return _os_name; }

    // Openers started and not yet reaped.
    size_t running_openers() const { return _children.size(); }

private:
    // Looks for finished openers now and, while any runs, again later.
    void reap();
    void reap_finished();

    Scheduler& _scheduler;
    Trace* _trace;
    Options _options;
    std::string _os_name;
    std::vector<int> _children;
    ScopedConnection _reaper;
};

}  // namespace llyfr
