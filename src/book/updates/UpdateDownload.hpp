#pragma once
// What the two update checks (the other-apps list and its icons) share about a download: its
// limits, the request they make, and how an address from data is shown in a log line.

#include <string>

#include "platform/core/Geometry.hpp"

namespace llyfr {
struct HttpRequest;
}

namespace llyfr::book {

struct UpdateDownload {
    static constexpr Seconds CONNECT_TIMEOUT = 5;
    static constexpr Seconds TIMEOUT = 20;
    // Body bytes taken per tick on the real clock: a tick stays short whatever the server sends
    // (an icon or a list of a few kilobytes comes in one tick).
    static constexpr size_t MAX_BYTES_PER_TICK = size_t{16} << 10;

    Seconds connect_timeout = CONNECT_TIMEOUT;
    Seconds timeout = TIMEOUT;
    long low_speed_time = 0;  // 0: the platform's

    // Test and bench hooks: shorter timeouts than the real ones (seconds; 0 keeps each).
    void set_limits(Seconds connect, Seconds whole, long low_speed);
    // A GET of `url` within these limits, its body at most `max_bytes`.
    HttpRequest request(const std::string& url, size_t max_bytes) const;
};

// A bounded piece of an address from data, for log lines.
std::string shown_url(const std::string& url);

}  // namespace llyfr::book
