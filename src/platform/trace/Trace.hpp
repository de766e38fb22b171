#pragma once
// The run's trace: JSON lines, one event a line, each with the tick, the time in seconds and
// the event's kind, then its own fields (docs/trace-format.md lists the kinds). Whole-run
// tests read it; `--trace FILE` writes it. Log lines are traced as "log" events.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

namespace llyfr {

class Scheduler;

// A value that is already JSON text (a stored value, a list).
struct RawJson {
    std::string text;
};

using TraceValue =
    std::variant<std::nullptr_t, bool, long long, double, std::string, RawJson, std::vector<std::string>>;

struct TraceField {
    std::string key;
    TraceValue value;
    TraceField(std::string k, const char* v) : key(std::move(k)), value(std::string(v)) {}
    TraceField(std::string k, std::string v) : key(std::move(k)), value(std::move(v)) {}
    TraceField(std::string k, std::string_view v) : key(std::move(k)), value(std::string(v)) {}
    TraceField(std::string k, bool v) : key(std::move(k)), value(v) {}
    TraceField(std::string k, int v) : key(std::move(k)), value(static_cast<long long>(v)) {}
    TraceField(std::string k, long v) : key(std::move(k)), value(static_cast<long long>(v)) {}
    TraceField(std::string k, long long v) : key(std::move(k)), value(v) {}
    TraceField(std::string k, unsigned v) : key(std::move(k)), value(static_cast<long long>(v)) {}
    TraceField(std::string k, unsigned long v) : key(std::move(k)), value(static_cast<long long>(v)) {}
    TraceField(std::string k, double v) : key(std::move(k)), value(v) {}
    TraceField(std::string k, RawJson v) : key(std::move(k)), value(std::move(v)) {}
    TraceField(std::string k, std::nullptr_t) : key(std::move(k)), value(nullptr) {}
    // A list of texts.
    TraceField(std::string k, std::vector<std::string> v) : key(std::move(k)), value(std::move(v)) {}
};

class Trace {
public:
    explicit Trace(const Scheduler& scheduler);
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Writes to this file from now on (truncated). False when it cannot be opened.
    bool open(const std::string& path);
    void close();
    // Keeps lines in memory too (tests).
    void set_capture(bool on) {
        _capture = on;
        refresh();
    }
    const std::vector<std::string>& captured() const { return _lines; }
    void clear_captured() { _lines.clear(); }
    // Anyone listening (a file, the capture, or a subscriber)?
    bool enabled() const { return _active.load(std::memory_order_relaxed); }

    void emit(std::string_view event, std::initializer_list<TraceField> fields = {});
    void emit(std::string_view event, const std::vector<TraceField>& fields);

    // Called with each line as it is written (main thread).
    using Subscriber = std::function<void(const std::string& line)>;
    uint64_t subscribe(Subscriber s);
    void unsubscribe(uint64_t id);

    // Log lines written on other threads wait here until the main thread traces them.
    void flush_queued_logs();
    // Lines reach the file in batches: this sends what waits once it has waited a while
    // (called each tick); close() and log lines send it at once.
    void flush_due();
    static constexpr std::chrono::milliseconds FLUSH_EVERY{100};

private:
    void write(std::string line, bool now);
    void emit_as_tree(std::string_view event, const std::vector<TraceField>& fields);
    void flush();
    void refresh() { _active = _file != nullptr || _capture || !_subscribers.empty(); }
    std::atomic<bool> _active{false};
    const Scheduler& _scheduler;
    FILE* _file = nullptr;
    bool _unflushed = false;
    std::chrono::steady_clock::time_point _flushed_at{};
    bool _capture = false;
    std::vector<std::string> _lines;
    std::vector<std::pair<uint64_t, Subscriber>> _subscribers;
    uint64_t _next_sub = 1;
    uint64_t _log_sink = 0;
    std::thread::id _main_thread;
    std::mutex _queued_mutex;
    std::vector<std::string> _queued_logs;
    bool _in_log = false;
};

}  // namespace llyfr
