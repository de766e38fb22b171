#include "book/updates/CheckConnection.hpp"

#include "platform/Platform.hpp"
#include "platform/net/Reachability.hpp"

namespace llyfr::book {

CheckConnection::CheckConnection(Platform& platform) : _platform(platform) {}

CheckConnection::~CheckConnection() { stop_checking(); }

void CheckConnection::check_url(const std::string& url, bool persistant) {
    stop_checking();
    _persistant = persistant;
    _current_status.clear();
    if (!_monitor) _monitor = std::make_unique<ReachabilityMonitor>(_platform.http(), _platform.scheduler());
    _answer = _monitor->add_event_listener(ReachabilityEvent::CHANGE, [this](Event& e) {
        if (auto* r = e.as<ReachabilityEvent>()) answered(r->available);
    });
    _monitor->start(url, persistant ? PERSISTENT_INTERVAL : 0);
}

void CheckConnection::stop_checking() {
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
    if (!_persistant) stop_checking();
    if (changed) dispatch_event(Event(available ? FOUND_CONNECTION : LOST_CONNECTION));
}

}  // namespace llyfr::book
