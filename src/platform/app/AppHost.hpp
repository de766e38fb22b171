#pragma once
// What the runner offers the content of a run (the book runtime, or the runner's own screens).

#include <string>

namespace llyfr {

class Platform;
struct RunOptions;

class AppHost {
public:
    virtual ~AppHost() = default;
    virtual Platform& platform() = 0;
    virtual const RunOptions& options() const = 0;
    // Start-up cannot go on (no book, a broken configuration): the message is logged and shown
    // on a plain screen over everything. Headless, the run then ends with exit status 2; with
    // a window, the screen stays until the window is closed. Only the first call counts.
    virtual void fail_startup(const std::string& message) = 0;
    // Ends the run after the tick in progress, with this exit status.
    virtual void quit(int exit_code = 0) = 0;
};

}  // namespace llyfr
