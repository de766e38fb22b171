#pragma once
// Development and author-facing log lines. One process-wide sink list is the single exception
// to "no globals": every layer must be able to log, and the app decides where lines go
// (stderr, the log file in the state folder, the trace).

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace llyfr {

// Writes one line to every sink. Safe to call from any thread.
void log_line(std::string_view text);
// Written only when the run is verbose (`--verbose`).
void log_verbose(std::string_view text);

class Log {
public:
    using Sink = std::function<void(std::string_view)>;
    // Sinks run on the thread that logs; they must be quick and thread-safe.
    static uint64_t add_sink(Sink sink);
    static void remove_sink(uint64_t id);
    static void set_stderr_enabled(bool enabled);
    static void set_verbose(bool verbose);
    static bool verbose();
    // Appends every line to this file as well (created with its folder); empty path: none.
    static bool open_file(const std::string& path);
    // Opens `<program>.log` in the state folder ($XDG_STATE_HOME/llyfr, else
    // ~/.local/state/llyfr). One past 1 MB is moved aside to `.old` first, so the log never
    // grows without end. False when there is no state folder or the file cannot be opened.
    static bool open_state_file(std::string_view program);
    static void close_file();
};

// RAII sink registration.
class LogSinkScope {
public:
    explicit LogSinkScope(Log::Sink sink) : _id(Log::add_sink(std::move(sink))) {}
    ~LogSinkScope() { Log::remove_sink(_id); }
    LogSinkScope(const LogSinkScope&) = delete;
    LogSinkScope& operator=(const LogSinkScope&) = delete;

private:
    uint64_t _id;
};

// Remembers which messages were written, for faults that should be logged once per run of a
// component, not on every tick.
class LogOnce {
public:
    // Logs `text` the first time `key` is seen; returns whether it logged.
    bool operator()(const std::string& key, std::string_view text) {
        if (!_seen.insert(key).second) return false;
        log_line(text);
        return true;
    }
    bool operator()(std::string_view text) { return (*this)(std::string(text), text); }

private:
    std::set<std::string> _seen;
};

}  // namespace llyfr
