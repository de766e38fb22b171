/*
 * Runs a probe and then a download as one cancellable request for the classes built on it. The
 * probe is held by _connection and the download by _request, so cancelling has to stop both.
 * Derived classes may put their own later stages in _request too, and they clear _busy when they
 * deliver.
 */
#include "book/updates/UpdateFetcher.hpp"

#include "book/updates/CheckConnection.hpp"
#include "platform/Platform.hpp"
#include "platform/net/Http.hpp"

namespace llyfr::book {

UpdateFetcher::UpdateFetcher(Platform& platform)
    : _platform(platform), _connection(std::make_unique<CheckConnection>(platform)) {}

UpdateFetcher::~UpdateFetcher() {
    cleanUp();
    // Writes are let go only here; cleanUp leaves them alone, so a new request doesn't cancel a
    // save.
    _writes.disconnect_all();
}

void UpdateFetcher::cleanUp() {
    _request.disconnect_all();
    _connection->stop_checking();
    _busy = false;
}

void UpdateFetcher::set_limits(Seconds connect_timeout, Seconds timeout, long low_speed_time) {
    if (connect_timeout > 0) _connect_timeout = connect_timeout;
    if (timeout > 0) _timeout = timeout;
    if (low_speed_time > 0) _low_speed_time = low_speed_time;
}

void UpdateFetcher::fetch(const std::string& url, size_t max_bytes, std::function<void(HttpResponse)> done,
                          std::function<void()> unreachable) {
    _connection->check_once(
        url,
        [this, url, max_bytes, done = std::move(done)] {
            // Whatever the request still held is dropped before the download takes its place.
            _request.disconnect_all();
            HttpRequest r;
            r.url = url;
            r.connect_timeout = _connect_timeout;
            r.timeout = _timeout;
            r.max_bytes = max_bytes;
            r.max_bytes_per_tick = MAX_BYTES_PER_TICK;
            if (_low_speed_time > 0) r.low_speed_time = _low_speed_time;
            _request += _platform.http().request(std::move(r), done);
        },
        [this, unreachable = std::move(unreachable)] {
            _request.disconnect_all();
            unreachable();
        });
}

std::string shown_url(const std::string& url) { return url.size() > 200 ? url.substr(0, 200) + "..." : url; }

}  // namespace llyfr::book
