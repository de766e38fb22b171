#pragma once
// What a run shows: built by the app (a factory given to AppRunner), started once before the
// first tick, shut down once when the run ends, however it ends, while the platform is still
// whole (so every component can undo its registrations).

namespace llyfr {

class AppHost;

class AppContent {
public:
    virtual ~AppContent() = default;
    // Puts what is to be shown on the stage and starts it; may report a failed start-up
    // through the host now or on a later tick.
    virtual void start(AppHost& host) = 0;
    virtual void shutdown() {}
};

}  // namespace llyfr
