#pragma once
// The page-view tracker. Every view goes to the trace ("page_view") and to the outbox in the
// data folder, with its wall-clock time; when the build names a Matomo endpoint and site id,
// a sink sends the outbox from there. Nothing leaves the machine otherwise.

#include <functional>
#include <memory>
#include <string>

namespace llyfr {

class Http;
class MatomoSink;
class Outbox;
class Scheduler;
class Trace;

// The analytics settings the build was made with (empty: off).
std::string analytics_build_endpoint();
std::string analytics_build_site_id();

struct TrackerSettings {
    // Where the outbox lives; empty: in memory for this run.
    std::string data_dir;
    std::string endpoint;
    std::string site_id;
    // Seconds since 1970 (UTC); the system clock unless a test sets it.
    std::function<double()> wall_clock;
};

class Tracker {
public:
    // `http` may be null when no sink is wanted; it must outlive the tracker otherwise.
    Tracker(Scheduler& scheduler, Trace& trace, Http* http, TrackerSettings settings);
    ~Tracker();
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    void track_page_view(const std::string& name);

    Outbox& outbox() { return *_outbox; }
    // Null when the build sends nothing.
    MatomoSink* sink() { return _sink.get(); }

private:
    Trace& _trace;
    std::function<double()> _wall_clock;
    std::unique_ptr<Outbox> _outbox;
    std::unique_ptr<MatomoSink> _sink;
};

}  // namespace llyfr
