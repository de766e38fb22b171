#pragma once
// Notices when files that an author edits have changed on disk, for tools that show them again
// (the page tester reloads its page). Watching is polling: every POLL_MS milliseconds, on a
// timer of the scheduler, each watched path is looked at by name (stat: device, inode, size,
// modification time), so a file replaced by a rename, as editors save, counts as changed. A
// folder (a bundle being authored) counts as every file under it.
//
// A change is reported once it has settled: the files look the same in SETTLE_POLLS polls in a
// row and differ from how they looked at the base (the start, or the last `rebase`). A burst of
// saves is therefore one report, and while a watched path is missing (deleted, or between an
// editor's delete and its new file) nothing is reported: the files are waited for. After a
// report, what was reported is the new base.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Connection.hpp"

namespace llyfr {

class Scheduler;

class FileWatcher {
public:
    static constexpr double POLL_MS = 500;
    static constexpr int SETTLE_POLLS = 2;
    // Files looked at under one folder, at most (a bundle holds no more).
    static constexpr size_t MAX_FOLDER_FILES = 10000;

    // `paths`: files or folders of the file system, absolute or from the working folder.
    FileWatcher(Scheduler& scheduler, std::vector<std::string> paths);
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    const std::vector<std::string>& paths() const { return _paths; }

    // Polls every POLL_MS ms from now on and calls `changed` at each settled change. The base is
    // the files as they are now. Starting again replaces the callback and the base.
    void start(std::function<void()> changed);
    void stop();
    bool running() const { return _timer.connected(); }

    // Takes the files as they are now as the base (before reading them, so that a change made
    // while they are read is still reported).
    void rebase();

    // One poll now (the timer's work; tests and benchmarks call it). True when it reported.
    bool poll();

    // How one path looks.
    struct Entry {
        std::string path;
        bool exists = false;
        uint64_t device = 0, inode = 0, size = 0;
        int64_t modified_ns = 0;
        bool operator==(const Entry&) const = default;
    };
    using Look = std::vector<Entry>;
    // The watched paths as they look now, folders expanded (in name order).
    Look look() const;

private:
    static bool complete(const Look& l);

    Scheduler& _scheduler;
    std::vector<std::string> _paths;
    std::function<void()> _changed;
    Look _base;
    Look _last;
    int _same = 0;
    ScopedConnection _timer;
};

}  // namespace llyfr
