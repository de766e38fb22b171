/*
 * Asks whether a server answers, once or repeatedly. Each answer books the next probe, so the
 * interval runs from an answer to the next request, not from request to request.
 */
#include "platform/net/Reachability.hpp"

#include "platform/net/Http.hpp"
#include "platform/time/Scheduler.hpp"

namespace llyfr {

Connection Reachability::probe(Http& http, const std::string& url, std::function<void(bool)> done,
                               bool holds_clock) {
    HttpRequest r;
    r.url = url;
    r.method = "HEAD";
    r.connect_timeout = PROBE_TIMEOUT;
    r.timeout = PROBE_TIMEOUT;
    r.holds_clock = holds_clock;
    return http.request(std::move(r), [done = std::move(done)](HttpResponse response) {
        if (done) done(response.status > 0);
    });
}

void ReachabilityMonitor::start(std::string url, Seconds interval) {
    stop();
    _url = std::move(url);
    _interval = interval;
    _running = true;
    // _available keeps its old value, so this flag is what makes the first answer after a restart
    // raise an event even when nothing changed.
    _answered = false;
    probe_now();
}

void ReachabilityMonitor::stop() {
    _running = false;
    _probe.disconnect();
    _next.disconnect();
}

void ReachabilityMonitor::probe_now() {
    _probe = Reachability::probe(_http, _url, [this](bool available) {
        bool changed = !_answered || available != _available;
        _answered = true;
        _available = available;
        if (_interval > 0 && _running)
            _next = _scheduler.call_later(_interval, [this] { probe_now(); });
        else
            _running = false;
        // Raised last, once the next probe is booked, so a listener that calls stop() cancels that
        // one too.
        if (changed) {
            ReachabilityEvent e(available);
            dispatch_event(e);
        }
    });
}

}  // namespace llyfr
