#pragma once
// The page views waiting to be sent, oldest first, in a SQLite file in the data folder
// ("analytics.sqlite"). A view stays until a sink has delivered it, across runs. The file
// also keeps the run-independent visitor id.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace llyfr {

struct PageView {
    int64_t id = 0;
    // Seconds since 1970 (UTC) when the view happened.
    double time = 0;
    std::string name;
};

class Outbox {
public:
    static constexpr const char* FILE_NAME = "analytics.sqlite";
    // The outbox keeps at most this many views, and at most this many bytes on disk (the
    // write-ahead log and its index included); past either, the oldest views are dropped
    // (logged with their number). Years of reading fit, and a book that never sends cannot
    // fill the disk that the settings store needs.
    static constexpr size_t MAX_VIEWS = 100000;
    static constexpr size_t MAX_BYTES = size_t{2} << 20;

    // Opens or creates the outbox in `folder` (made when missing). With an empty folder, or
    // when the file cannot be used (logged), the outbox lives in memory for this run. Never null.
    static std::unique_ptr<Outbox> open(const std::string& folder);
    ~Outbox();
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    bool persistent() const { return !_path.empty(); }
    const std::string& path() const { return _path; }

    // False (and a log line) when the view could not be kept.
    bool add(double time, const std::string& name);
    // Up to `count` views, oldest first.
    std::vector<PageView> oldest(size_t count) const;
    std::vector<PageView> all() const { return oldest(SIZE_MAX); }
    // Forgets delivered views.
    bool remove(const std::vector<PageView>& views);
    size_t size() const;
    // The outbox's files on disk, in bytes (0 in memory).
    size_t bytes_on_disk() const;

    // A stable random id of this installation (16 hex digits), made on first use.
    std::string visitor_id();

private:
    struct Impl;
    Outbox(std::unique_ptr<Impl> impl, std::string path);
    std::unique_ptr<Impl> _impl;
    std::string _path;
};

}  // namespace llyfr
