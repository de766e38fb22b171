/*
 * Follows one address through a ReachabilityMonitor and turns its answers into found and lost
 * events. check_url starts the monitor, answered compares each answer with the last and dispatches
 * only a change, and check_once adds a pair of callbacks on top.
 */
#include "book/updates/CheckConnection.hpp"

#include "platform/Platform.hpp"
#include "platform/net/Reachability.hpp"

namespace llyfr::book {

CheckConnection::CheckConnection(Platform& platform) : _platform(platform) {}

CheckConnection::~CheckConnection() { stop_checking(); }

void CheckConnection::check_url(const std::string& url, bool persistant) {
    stop_checking();
    _persistant = persistant;
    // Cleared so that the first answer of this check counts as a change, even if it equals the
    // last one.
    _current_status.clear();
    if (!_monitor) _monitor = std::make_unique<ReachabilityMonitor>(_platform.http(), _platform.scheduler());
    _answer = _monitor->add_event_listener(ReachabilityEvent::CHANGE, [this](Event& e) {
        if (auto* r = e.as<ReachabilityEvent>()) answered(r->available);
    });
    _monitor->start(url, persistant ? PERSISTENT_INTERVAL : 0);
}

void CheckConnection::check_once(const std::string& url, std::function<void()> found,
                                 std::function<void()> lost) {
    // Must come before the listeners are added, since it empties _once.
    check_url(url);
    _once += add_event_listener(FOUND_CONNECTION, [this, found = std::move(found)](Event&) {
        // Both listeners go first; cut after the callback, they would take those of a check
        // started in it along.
        _once.disconnect_all();
        found();
    });
    _once += add_event_listener(LOST_CONNECTION, [this, lost = std::move(lost)](Event&) {
        _once.disconnect_all();
        lost();
    });
}

void CheckConnection::stop_checking() {
    _once.disconnect_all();
    stop_monitor();
}

// Leaves _once alone: a one-shot check stops its monitor before its callbacks are run.
void CheckConnection::stop_monitor() {
    if (!_monitor) return;
    _answer.disconnect();
    _monitor->stop();
}

bool CheckConnection::checking() const { return _monitor && _monitor->running() && _answer.connected(); }

void CheckConnection::answered(bool available) {
    _available = available;
    const std::string status = available ? "true" : "false";
    const bool changed = status != _current_status;
    _current_status = status;
    // A one-shot check is over before its answer is heard, so a listener may start another.
    if (!_persistant) stop_monitor();
    if (changed) dispatch_event(Event(available ? FOUND_CONNECTION : LOST_CONNECTION));
}

}  // namespace llyfr::book
