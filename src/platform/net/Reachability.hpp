#pragma once
// Can an address be reached? A probe sends a HEAD request with a short timeout; any HTTP
// answer counts as reachable (a 404 or 405 still shows the server is there), no answer does
// not. A monitor repeats the probe at an interval and raises an event at each change, the
// first answer included.

#include <functional>
#include <string>

#include "platform/core/Connection.hpp"
#include "platform/core/Event.hpp"
#include "platform/core/Geometry.hpp"

namespace llyfr {

class Http;
class Scheduler;

class Reachability {
public:
    static constexpr Seconds PROBE_TIMEOUT = 5;

    // `done(available)` runs once, in a later tick. Disconnect to cancel.
    static Connection probe(Http& http, const std::string& url, std::function<void(bool)> done,
                            bool holds_clock = true);
};

class ReachabilityEvent : public Event {
public:
    static constexpr const char* CHANGE = "reachability_change";
    explicit ReachabilityEvent(bool available) : Event(CHANGE), available(available) {}
    bool available;
};

class ReachabilityMonitor : public EventDispatcher {
public:
    ReachabilityMonitor(Http& http, Scheduler& scheduler) : _http(http), _scheduler(scheduler) {}
    ~ReachabilityMonitor() override { stop(); }

    // Probes `url` now and then every `interval` seconds (0: once). Restarts a running watch.
    void start(std::string url, Seconds interval = 0);
    void stop();
    bool running() const { return _running; }
    // The last answer; false before the first.
    bool available() const { return _available; }
    bool answered() const { return _answered; }

private:
    void probe_now();

    Http& _http;
    Scheduler& _scheduler;
    std::string _url;
    Seconds _interval = 0;
    bool _running = false;
    bool _answered = false;
    bool _available = false;
    ScopedConnection _probe;
    ScopedConnection _next;
};

}  // namespace llyfr
