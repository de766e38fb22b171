#include "platform/log/Log.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace llyfr {
namespace {

struct LogState {
    std::mutex mutex;
    std::map<uint64_t, Log::Sink> sinks;
    uint64_t next = 1;
    bool to_stderr = true;
    bool verbose = false;
    FILE* file = nullptr;
};

LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

void log_line(std::string_view text) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.to_stderr) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (s.file) {
        std::fwrite(text.data(), 1, text.size(), s.file);
        std::fputc('\n', s.file);
        std::fflush(s.file);
    }
    for (auto& [id, sink] : s.sinks) sink(text);
}

void log_verbose(std::string_view text) {
    if (Log::verbose()) log_line(text);
}

uint64_t Log::add_sink(Sink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    uint64_t id = s.next++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::remove_sink(uint64_t id) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

void Log::set_stderr_enabled(bool enabled) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.to_stderr = enabled;
}

void Log::set_verbose(bool verbose) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.verbose = verbose;
}

bool Log::verbose() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.verbose;
}

bool Log::open_file(const std::string& path) {
    close_file();
    if (path.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    FILE* f = std::fopen(path.c_str(), "a");
    if (!f) return false;
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.file = f;
    return true;
}

bool Log::open_state_file(std::string_view program) {
    namespace fs = std::filesystem;
    fs::path base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state)
        base = state;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "state";
    else
        return false;
    std::string path = (base / "llyfr" / (std::string(program) + ".log")).string();
    std::error_code ec;
    if (fs::file_size(path, ec) > (1u << 20)) fs::rename(path, path + ".old", ec);
    return open_file(path);
}

void Log::close_file() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}

}  // namespace llyfr
