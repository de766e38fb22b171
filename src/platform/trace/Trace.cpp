#include "platform/trace/Trace.hpp"

#include <algorithm>
#include <charconv>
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
    _unflushed = false;
    refresh();
}

void Trace::emit(std::string_view event, std::initializer_list<TraceField> fields) {
    if (!enabled()) return;
    emit(event, std::vector<TraceField>(fields));
}

namespace {

using Json = nlohmann::ordered_json;

std::string dump(const Json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

// Text with nothing to escape goes in as it is; anything else as the JSON library writes it
// (controls escaped, broken UTF-8 replaced).
void put_string(std::string& out, std::string_view s) {
    bool plain = std::all_of(s.begin(), s.end(), [](char ch) {
        auto c = static_cast<unsigned char>(ch);
        return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
    });
    if (!plain) {
        out += dump(Json(std::string(s)));
        return;
    }
    out += '"';
    out += s;
    out += '"';
}

void put_integer(std::string& out, long long v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// The JSON library's own spelling of a number (shortest form, "1.0" for a whole one, null
// for what JSON cannot hold), so that lines read as they always have.
void put_double(std::string& out, double v) { out += Json(v).dump(); }

void put_value(std::string& out, const TraceValue& value) {
    std::visit(
        [&](auto&& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::nullptr_t>) {
                out += "null";
            } else if constexpr (std::is_same_v<V, bool>) {
                out += v ? "true" : "false";
            } else if constexpr (std::is_same_v<V, long long>) {
                put_integer(out, v);
            } else if constexpr (std::is_same_v<V, double>) {
                put_double(out, v);
            } else if constexpr (std::is_same_v<V, std::string>) {
                put_string(out, v);
            } else if constexpr (std::is_same_v<V, RawJson>) {
                auto parsed = Json::parse(v.text, nullptr, false);
                out += dump(parsed.is_discarded() ? Json(v.text) : parsed);
            } else {
                out += '[';
                for (size_t i = 0; i < v.size(); ++i) {
                    if (i) out += ',';
                    put_string(out, v[i]);
                }
                out += ']';
            }
        },
        value);
}

}  // namespace

void Trace::emit(std::string_view event, const std::vector<TraceField>& fields) {
    if (!enabled()) return;
    // A line a tick or more: written straight, not built as a JSON tree first. A key given
    // twice keeps its first place and its last value, as a JSON object built key by key does.
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string& k = fields[i].key;
        bool taken = k == "tick" || k == "t" || k == "event";
        for (size_t j = 0; j < i && !taken; ++j) taken = fields[j].key == k;
        if (taken) {
            emit_as_tree(event, fields);
            return;
        }
    }
    std::string line;
    line.reserve(96);
    line += "{\"tick\":";
    put_integer(line, static_cast<long long>(_scheduler.tick_count()));
    // Milliseconds are exact enough and keep lines short and stable.
    line += ",\"t\":";
    put_double(line, std::round(_scheduler.now() * 1000.0) / 1000.0);
    line += ",\"event\":";
    put_string(line, event);
    for (auto& f : fields) {
        line += ',';
        put_string(line, f.key);
        line += ':';
        put_value(line, f.value);
    }
    line += '}';
    write(std::move(line), event == "log");
}

void Trace::emit_as_tree(std::string_view event, const std::vector<TraceField>& fields) {
    Json j;
    j["tick"] = _scheduler.tick_count();
    j["t"] = std::round(_scheduler.now() * 1000.0) / 1000.0;
    j["event"] = std::string(event);
    for (auto& f : fields) {
        std::visit(
            [&](auto&& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, RawJson>) {
                    auto parsed = Json::parse(v.text, nullptr, false);
                    j[f.key] = parsed.is_discarded() ? Json(v.text) : parsed;
                } else {
                    j[f.key] = v;
                }
            },
            f.value);
    }
    write(dump(j), event == "log");
}

void Trace::write(std::string line, bool now) {
    if (_file) {
        std::fwrite(line.data(), 1, line.size(), _file);
        std::fputc('\n', _file);
        // Readers follow the file while the run goes on: what is written reaches it within
        // a tenth of a second (flush_due each tick), a log line at once.
        _unflushed = true;
        if (now) flush();
    }
    if (!_subscribers.empty()) {
        auto subs = _subscribers;  // a subscriber may unsubscribe
        for (auto& [id, s] : subs) s(line);
    }
    if (_capture) _lines.push_back(std::move(line));
}

void Trace::flush() {
    if (_file && _unflushed) std::fflush(_file);
    _unflushed = false;
    _flushed_at = std::chrono::steady_clock::now();
}

void Trace::flush_due() {
    if (_unflushed && std::chrono::steady_clock::now() - _flushed_at >= FLUSH_EVERY) flush();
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
