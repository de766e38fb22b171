#include "platform/trace/Trace.hpp"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/log/Log.hpp"
#include "platform/time/Scheduler.hpp"

namespace llyfr {

Trace::Trace(const Scheduler& scheduler) : _scheduler(scheduler), _main_thread(std::this_thread::get_id()) {
    _log_sink = Log::add_sink([this](std::string_view text) {
        if (!enabled()) return;
        if (std::this_thread::get_id() != _main_thread) {
            std::lock_guard lock(_queued_mutex);
            _queued_logs.emplace_back(text);
            return;
        }
        if (_in_log) return;  // a failure while tracing must not recurse
        _in_log = true;
        emit("log", {{"text", std::string(text)}});
        _in_log = false;
    });
}

Trace::~Trace() {
    Log::remove_sink(_log_sink);
    close();
}

bool Trace::open(const std::string& path) {
    close();
    _file = std::fopen(path.c_str(), "w");
    refresh();
    return _file != nullptr;
}

void Trace::close() {
    if (_file) std::fclose(_file);
    _file = nullptr;
    refresh();
}

void Trace::emit(std::string_view event, std::initializer_list<TraceField> fields) {
    if (!enabled()) return;
    emit(event, std::vector<TraceField>(fields));
}

void Trace::emit(std::string_view event, const std::vector<TraceField>& fields) {
    if (!enabled()) return;
    nlohmann::ordered_json j;
    j["tick"] = _scheduler.tick_count();
    // Milliseconds are exact enough and keep lines short and stable.
    j["t"] = std::round(_scheduler.now() * 1000.0) / 1000.0;
    j["event"] = std::string(event);
    for (auto& f : fields) {
        std::visit(
            [&](auto&& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, RawJson>) {
                    auto parsed = nlohmann::ordered_json::parse(v.text, nullptr, false);
                    j[f.key] = parsed.is_discarded() ? nlohmann::ordered_json(v.text) : parsed;
                } else {
                    j[f.key] = v;
                }
            },
            f.value);
    }
    write(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void Trace::write(std::string line) {
    if (_file) {
        std::fwrite(line.data(), 1, line.size(), _file);
        std::fputc('\n', _file);
        std::fflush(_file);
    }
    auto subs = _subscribers;
    for (auto& [id, s] : subs) s(line);
    if (_capture) _lines.push_back(std::move(line));
}

uint64_t Trace::subscribe(Subscriber s) {
    uint64_t id = _next_sub++;
    _subscribers.emplace_back(id, std::move(s));
    refresh();
    return id;
}

void Trace::unsubscribe(uint64_t id) {
    std::erase_if(_subscribers, [id](auto& p) { return p.first == id; });
    refresh();
}

void Trace::flush_queued_logs() {
    std::vector<std::string> pending;
    {
        std::lock_guard lock(_queued_mutex);
        pending.swap(_queued_logs);
    }
    for (auto& text : pending) emit("log", {{"text", text}});
}

}  // namespace llyfr
