#pragma once
// HTTP GET (and the HEAD and POST that probes and analytics need) on the application's one
// thread: libcurl's multi interface, polled in the completion phase of every tick while
// transfers are in flight. Only http and https are spoken, redirects included; every transfer
// has a connect timeout, a total timeout and a size cap.
//
// Headless (virtual clock), a transfer that holds the clock completes in the tick after it
// began, however long it takes in real time (bounded by its timeouts), so runs that download
// are reproducible. Transfers that do not hold the clock (analytics) never make a tick wait.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Connection.hpp"
#include "platform/core/Geometry.hpp"

namespace llyfr {

class Scheduler;

struct HttpRequest {
    std::string url;
    // "GET", "HEAD" or "POST".
    std::string method = "GET";
    std::string body;          // POST only
    std::string content_type;  // POST only
    Seconds connect_timeout = 10;
    // The whole transfer, redirects included (seconds of real time).
    Seconds timeout = 30;
    // Bodies larger than this fail the transfer.
    size_t max_bytes = 16u << 20;
    // A transfer slower than `low_speed_bytes` a second for `low_speed_time` seconds in a row is
    // given up: a server that trickles a byte now and then would otherwise hold it until its
    // whole timeout. 0 in either turns the check off. Whole seconds (curl's unit).
    long low_speed_bytes = 1024;
    long low_speed_time = 5;
    // On the real clock, the body bytes taken in one tick, at most (0: as many as have come).
    // What arrives is copied on the main thread: a budget keeps a tick short however large or
    // fast the body. The rest waits in the socket for the next tick. Headless runs do not use
    // it (their ticks wait for the transfer anyway).
    size_t max_bytes_per_tick = 0;
    bool holds_clock = true;
    // Off: a redirect is the answer (it is not followed).
    bool follow_redirects = true;
};

struct HttpResponse {
    // The transfer completed and the final status is 2xx.
    bool ok = false;
    // The final HTTP status; 0 when no response arrived.
    long status = 0;
    // Why the transfer failed; empty when it did not.
    std::string error;
    std::string body;
    std::string content_type;
    // The address the body came from, after redirects.
    std::string url;
};

class Http {
public:
    using Callback = std::function<void(HttpResponse)>;
    static constexpr int MAX_REDIRECTS = 5;

    explicit Http(Scheduler& scheduler);
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // Starts a transfer. `done` runs once, on the main thread in a later tick, also for a
    // refused request (bad scheme). Disconnecting the result cancels the transfer; `done` then
    // never runs.
    Connection request(HttpRequest request, Callback done);
    Connection get(std::string url, Callback done) {
        HttpRequest r;
        r.url = std::move(url);
        return request(std::move(r), std::move(done));
    }

    // Transfers started and not yet reported.
    size_t in_flight() const;

    // Is this an address we speak to (http or https, case-insensitive)?
    static bool allowed_url(const std::string& url);
    // Does this address name this machine ("localhost", 127.0.0.0/8, [::1]), with no user part?
    static bool loopback_url(const std::string& url);
    // Is it https, or http to this machine? (What may carry anything private.)
    static bool private_url(const std::string& url);
    // Has a transfer of this process asked for the network library yet? (It is opened then.)
    static bool library_asked_for();

private:
    struct Impl;
    std::shared_ptr<Impl> _impl;
};

}  // namespace llyfr
