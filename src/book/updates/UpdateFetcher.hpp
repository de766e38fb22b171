#pragma once
// What the two update checks (the other-apps list and its icons) share: the request under way,
// which a new one abandons; the probe of the address before a download; the download's limits;
// the writes of what is kept, which outlive a cancelled request.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Connection.hpp"
#include "platform/core/Event.hpp"
#include "platform/core/Geometry.hpp"
#include "platform/log/Log.hpp"

namespace llyfr {
class Platform;
struct HttpResponse;
}  // namespace llyfr

namespace llyfr::book {

class CheckConnection;

class UpdateFetcher : public EventDispatcher {
public:
    static constexpr Seconds CONNECT_TIMEOUT = 5;
    static constexpr Seconds TIMEOUT = 20;
    // Body bytes taken per tick on the real clock: a tick stays short whatever the server sends
    // (an icon or a list of a few kilobytes comes in one tick).
    static constexpr size_t MAX_BYTES_PER_TICK = size_t{16} << 10;

    // Where the last response came from (the icon's "fallback" and the list's "none" are their
    // own).
    static constexpr const char* DOWNLOAD = "download";
    static constexpr const char* CACHE = "cache";
    static constexpr const char* PACKAGE = "package";

    ~UpdateFetcher() override;
    UpdateFetcher(const UpdateFetcher&) = delete;
    UpdateFetcher& operator=(const UpdateFetcher&) = delete;

    // Cancels the request in progress (nothing is raised for it). What is being kept is still
    // written.
    void cleanUp();
    bool busy() const { return _busy; }

    // Test and bench hooks: shorter timeouts than the real ones (seconds; 0 keeps each).
    void set_limits(Seconds connect_timeout, Seconds timeout, long low_speed_time);

protected:
    explicit UpdateFetcher(Platform& platform);

    // Probes `url`; a reachable one is downloaded (a body of at most `max_bytes`) and `done`
    // gets the response, else `unreachable` runs. Part of the request under way.
    void fetch(const std::string& url, size_t max_bytes, std::function<void(HttpResponse)> done,
               std::function<void()> unreachable);

    Platform& _platform;
    bool _busy = false;
    ConnectionSet _request;
    ConnectionSet _writes;
    LogOnce _log_once;

private:
    std::unique_ptr<CheckConnection> _connection;
    Seconds _connect_timeout = CONNECT_TIMEOUT;
    Seconds _timeout = TIMEOUT;
    long _low_speed_time = 0;  // 0: the platform's
};

// A bounded piece of an address from data, for log lines.
std::string shown_url(const std::string& url);

}  // namespace llyfr::book
