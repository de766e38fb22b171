/*
 * Notices changed files by comparing what stat says of them at intervals, without reading their
 * contents. look() takes a snapshot, and poll() compares it with the one before and with the state
 * last accepted. _last is the newest snapshot, _same counts the looks in a row that gave it, and
 * _base is what the next report must differ from.
 */
#include "platform/files/FileWatcher.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/log/Log.hpp"
#include "platform/time/Scheduler.hpp"

namespace llyfr {

namespace {

FileWatcher::Entry entry_of(const std::string& path, const struct stat& st) {
    FileWatcher::Entry e;
    e.path = path;
    e.exists = true;
    // Device and inode show a file replaced by a rename, even if its size and time are the same.
    e.device = static_cast<uint64_t>(st.st_dev);
    e.inode = static_cast<uint64_t>(st.st_ino);
    e.size = static_cast<uint64_t>(st.st_size);
    e.modified_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return e;
}

// Every file under `folder` (links are not followed), in name order.
void add_folder(const std::string& folder, FileWatcher::Look& out) {
    namespace fs = std::filesystem;
    // Collected and sorted first, because a folder walk has no fixed order and snapshots are
    // compared entry by entry.
    std::vector<std::string> files;
    std::error_code ec;
    // The error_code forms report a failed step without throwing; the walk then ends with the
    // files found so far.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec)) continue;
        if (files.size() >= FileWatcher::MAX_FOLDER_FILES) {
            log_line("FileWatcher: " + folder + " holds more than " +
                     std::to_string(FileWatcher::MAX_FOLDER_FILES) + " files; only the first are watched");
            break;
        }
        files.push_back(it->path().string());
    }
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
        struct stat st {};
        // A file that vanished since the walk is left out, which makes the snapshot differ.
        if (::lstat(f.c_str(), &st) == 0) out.push_back(entry_of(f, st));
    }
}

}  // namespace

FileWatcher::FileWatcher(Scheduler& scheduler, std::vector<std::string> paths)
    : _scheduler(scheduler), _paths(std::move(paths)) {}

FileWatcher::~FileWatcher() = default;

FileWatcher::Look FileWatcher::look() const {
    Look out;
    for (auto& path : _paths) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            // A missing path keeps an entry, so complete() can hold back the report until it is
            // there again.
            out.push_back(Entry{path});
            continue;
        }
        out.push_back(entry_of(path, st));
        if (S_ISDIR(st.st_mode)) add_folder(path, out);
    }
    return out;
}

bool FileWatcher::complete(const Look& l) {
    return std::all_of(l.begin(), l.end(), [](const Entry& e) { return e.exists; });
}

void FileWatcher::start(std::function<void()> changed) {
    _changed = std::move(changed);
    rebase();
    _timer = _scheduler.add_timer(POLL_MS, 0, [this](int) { poll(); });
}

void FileWatcher::stop() { _timer.disconnect(); }

void FileWatcher::rebase() {
    _base = look();
    _last = _base;
    // The present state counts as settled and equals _base, so changes up to now cause no call.
    _same = SETTLE_POLLS;
}

bool FileWatcher::poll() {
    Look now = look();
    if (now == _last) {
        if (_same < SETTLE_POLLS) ++_same;
    } else {
        _last = std::move(now);
        _same = 1;
    }
    // If SETTLE_POLLS were 3, a change would set _same to 1, and the second equal look after it
    // would report. Files that return to the _base state in the meantime report nothing.
    if (_same < SETTLE_POLLS || _last == _base || !complete(_last)) return false;
    // Moved on before the callback, so the same state is not reported twice and a rebase() inside
    // the callback keeps its effect.
    _base = _last;
    if (_changed) _changed();
    return true;
}

}  // namespace llyfr
