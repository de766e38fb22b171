/*
 * Fills in an HttpRequest from a set of limits that can be overridden, and shortens addresses for
 * the log.
 */
#include "book/updates/UpdateDownload.hpp"

#include "platform/net/Http.hpp"

namespace llyfr::book {

void UpdateDownload::set_limits(Seconds connect, Seconds whole, long low_speed) {
    if (connect > 0) connect_timeout = connect;
    if (whole > 0) timeout = whole;
    if (low_speed > 0) low_speed_time = low_speed;
}

HttpRequest UpdateDownload::request(const std::string& url, size_t max_bytes) const {
    HttpRequest r;
    r.url = url;
    r.connect_timeout = connect_timeout;
    r.timeout = timeout;
    r.max_bytes = max_bytes;
    r.max_bytes_per_tick = MAX_BYTES_PER_TICK;
    // At 0 the request keeps its own default.
    if (low_speed_time > 0) r.low_speed_time = low_speed_time;
    return r;
}

// 200 characters stay whole; 250 become the first 200 and three dots.
std::string shown_url(const std::string& url) { return url.size() > 200 ? url.substr(0, 200) + "..." : url; }

}  // namespace llyfr::book
