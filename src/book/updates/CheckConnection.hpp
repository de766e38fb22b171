#pragma once
// Can an address be reached? One answer ("found_connection" or "lost_connection") for a
// one-shot check; a persistent one answers at the start and again at every change, probing
// every PERSISTENT_INTERVAL seconds. Any HTTP answer counts as reachable (the platform's
// monitor sends a HEAD); an address that is not http or https never is.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Connection.hpp"
#include "platform/core/Event.hpp"
#include "platform/core/Geometry.hpp"

namespace llyfr {
class Platform;
class ReachabilityMonitor;
}  // namespace llyfr

namespace llyfr::book {

class CheckConnection : public EventDispatcher {
public:
    static constexpr const char* FOUND_CONNECTION = "found_connection";
    static constexpr const char* LOST_CONNECTION = "lost_connection";
    static constexpr Seconds PERSISTENT_INTERVAL = 10;

    explicit CheckConnection(Platform& platform);
    ~CheckConnection() override;

    // Starts watching `url` (a running check is stopped first). The answer comes in a later tick.
    void check_url(const std::string& url, bool persistant = false);
    // A one-shot check of `url` whose answer runs `found` or `lost`, once, in a later tick.
    // Stopping it, or starting another check, drops them unanswered.
    void check_once(const std::string& url, std::function<void()> found, std::function<void()> lost);
    // No answer comes after this.
    void stop_checking();
    void cleanUp() { stop_checking(); }

    bool persistant() const { return _persistant; }
    // "" before the first answer, then "true" or "false".
    const std::string& current_status() const { return _current_status; }
    // The last answer (false before the first).
    bool available() const { return _available; }
    bool checking() const;

private:
    void answered(bool available);
    void stop_monitor();

    Platform& _platform;
    bool _persistant = false;
    std::string _current_status;
    bool _available = false;
    std::unique_ptr<ReachabilityMonitor> _monitor;
    ScopedConnection _answer;
    ConnectionSet _once;
};

}  // namespace llyfr::book
