/*
 * Records page views in the trace and the outbox, and wakes the sink, when one was made, to send
 * what waits.
 */
#include "platform/analytics/Tracker.hpp"

#include <chrono>

#include "platform/analytics/MatomoSink.hpp"
#include "platform/analytics/Outbox.hpp"
#include "platform/log/Log.hpp"
#include "platform/net/Http.hpp"
#include "platform/trace/Trace.hpp"

namespace llyfr {

Tracker::Tracker(Scheduler& scheduler, Trace& trace, Http* http, TrackerSettings settings)
    : _trace(trace), _wall_clock(std::move(settings.wall_clock)), _outbox(Outbox::open(settings.data_dir)) {
    if (!_wall_clock) {
        _wall_clock = [] {
            return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        };
    }
    // From here on, an early return leaves the sink null, while views are still traced and added
    // to the outbox.
    if (settings.endpoint.empty()) return;
    // A child's reading history never travels unencrypted: plain http only to this machine.
    if (!Http::private_url(settings.endpoint) || settings.site_id.empty() || !http) {
        log_line("Analytics: the endpoint '" + settings.endpoint + "' with site id '" + settings.site_id +
                 "' cannot be used (an https address, or http to this machine, and a site id are needed); "
                 "page views stay here");
        return;
    }
    // The sink keeps a reference to the outbox, so the outbox must be open by now.
    _sink = std::make_unique<MatomoSink>(*http, scheduler, *_outbox, settings.endpoint, settings.site_id,
                                         _outbox->visitor_id());
    // Views left over from earlier runs go first.
    _sink->kick();
}

// Defined here, where the sink and outbox types are complete; members go in reverse order, so the
// sink dies before its outbox.
Tracker::~Tracker() = default;

void Tracker::track_page_view(const std::string& name) {
    _trace.emit("page_view", {{"path", name}});
    // Added before the kick, so that a send started by it can already include this view.
    _outbox->add(_wall_clock(), name);
    if (_sink) _sink->kick();
}

}  // namespace llyfr
