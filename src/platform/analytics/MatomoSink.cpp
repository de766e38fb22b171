/*
 * Sends stored page views to a Matomo bulk endpoint, one batch at a time, oldest first. kick
 * starts a send when nothing is pending; a success removes the batch and sends the next until the
 * outbox is empty. A failure leaves the batch in place and schedules a retry with a growing delay.
 */
#include "platform/analytics/MatomoSink.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>

#include "platform/analytics/Outbox.hpp"
#include "platform/log/Log.hpp"
#include "platform/net/Http.hpp"
#include "platform/time/Scheduler.hpp"

namespace llyfr {

namespace {

// Works byte by byte: a space becomes %20 and a two-byte UTF-8 é becomes %C3%A9. The unsigned char
// matters, since isalnum is undefined for negative values.
std::string url_encode(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

double unix_now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

MatomoSink::MatomoSink(Http& http, Scheduler& scheduler, Outbox& outbox, std::string endpoint,
                       std::string site_id, std::string visitor_id)
    : _http(http),
      _scheduler(scheduler),
      _outbox(outbox),
      _endpoint(std::move(endpoint)),
      _site_id(std::move(site_id)),
      _visitor_id(std::move(visitor_id)) {}

MatomoSink::~MatomoSink() {
    _in_flight.disconnect();
    _retry.disconnect();
}

void MatomoSink::kick() {
    // New views neither double a request under way nor cut short the wait after a failure.
    if (sending() || _retry.connected()) return;
    send();
}

std::string MatomoSink::bulk_body(double now) const {
    auto views = _outbox.oldest(BATCH);
    // The query strings hold only URL-safe characters, so they need no JSON escaping.
    std::string body = "{\"requests\":[";
    for (size_t i = 0; i < views.size(); ++i) {
        auto& v = views[i];
        std::string q = "?idsite=" + url_encode(_site_id) + "&rec=1&apiv=1&_id=" + url_encode(_visitor_id) +
                        "&action_name=" + url_encode(v.name) + "&url=" + url_encode("app://llyfr" + v.name);
        // A view dated in the future, as after the clock was set back, or too old to backdate is
        // sent without its own time.
        if (now - v.time >= 0 && now - v.time < MAX_BACKDATE)
            q += "&cdt=" + std::to_string(static_cast<long long>(v.time));
        body += (i ? ",\"" : "\"") + q + "\"";
    }
    body += "]}";
    return body;
}

void MatomoSink::send() {
    auto views = _outbox.oldest(BATCH);
    if (views.empty()) return;
    HttpRequest r;
    r.url = _endpoint;
    r.method = "POST";
    r.content_type = "application/json";
    r.body = bulk_body(unix_now());
    r.timeout = TIMEOUT;
    r.connect_timeout = TIMEOUT;
    r.holds_clock = false;
    // A redirect could lead from https to plain http; the tracking address is known exactly.
    r.follow_redirects = false;
    // The callback holds its own copy of the batch, so views added while the request runs aren't
    // removed with it.
    _in_flight = _http.request(std::move(r), [this, views](HttpResponse response) {
        // Cleared first, because send below stores the next request in the same member.
        _in_flight = Connection();
        if (!response.ok) {
            failed(response.error);
            return;
        }
        _outbox.remove(views);
        ++_delivered;
        _delay = 0;
        send();  // the rest of the outbox, if any
    });
}

void MatomoSink::failed(const std::string& why) {
    ++_failures;
    // Waits run FIRST_RETRY, twice that, four times that, up to MAX_RETRY; a success sets the
    // delay back to 0.
    _delay = _delay <= 0 ? FIRST_RETRY : std::min(MAX_RETRY, _delay * 2);
    log_verbose("Analytics: sending page views failed (" + why + "); next try in " +
                std::to_string(static_cast<int>(_delay)) + " s");
    _retry = _scheduler.call_later(_delay, [this] {
        // Without this the spent timer could still count as a pending retry and hold kick back.
        _retry = Connection();
        send();
    });
}

}  // namespace llyfr
