#pragma once
// Sends the outbox to a Matomo tracking endpoint with its bulk API: one POST of up to BATCH
// views at a time, oldest first. Views leave the outbox only when the server has accepted
// them (a 2xx answer); any failure keeps them and retries after a delay that doubles each
// time, from FIRST_RETRY up to MAX_RETRY. Transfers never hold the clock, so a slow or absent
// server never slows the book.

#include <string>

#include "platform/core/Connection.hpp"
#include "platform/core/Geometry.hpp"

namespace llyfr {

class Http;
class Outbox;
class Scheduler;

class MatomoSink {
public:
    static constexpr size_t BATCH = 50;
    static constexpr Seconds FIRST_RETRY = 2;
    static constexpr Seconds MAX_RETRY = 600;
    static constexpr Seconds TIMEOUT = 15;
    // Matomo takes a view's own time without authentication only when it is recent.
    static constexpr double MAX_BACKDATE = 23 * 3600;

    // `endpoint`: the full address of the tracking script (".../matomo.php").
    MatomoSink(Http& http, Scheduler& scheduler, Outbox& outbox, std::string endpoint, std::string site_id,
               std::string visitor_id);
    ~MatomoSink();
    MatomoSink(const MatomoSink&) = delete;
    MatomoSink& operator=(const MatomoSink&) = delete;

    // New views are waiting: send now unless a send is under way or a retry is pending.
    void kick();

    bool sending() const { return _in_flight.connected(); }
    Seconds retry_delay() const { return _delay; }
    // Batches the server accepted, and failed attempts, in this run.
    size_t delivered_batches() const { return _delivered; }
    size_t failures() const { return _failures; }

    // The body of one bulk request for `views` (tests read it).
    std::string bulk_body(double now_unix) const;

private:
    void send();
    void failed(const std::string& why);

    Http& _http;
    Scheduler& _scheduler;
    Outbox& _outbox;
    std::string _endpoint;
    std::string _site_id;
    std::string _visitor_id;
    Connection _in_flight;
    Connection _retry;
    Seconds _delay = 0;
    size_t _delivered = 0;
    size_t _failures = 0;
};

}  // namespace llyfr
