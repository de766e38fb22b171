/*
 * Asks the user for one file through an external dialog program and delivers the path through a
 * callback. choose() takes a prepared answer, starts a dialog on a worker, or cancels, and in each
 * case the callback is handed to the scheduler instead of being called directly. The worker and
 * the chooser share a Dialog object: its atomics are used by both threads while the program runs,
 * whereas its two strings are written by the worker and read in the completion callback. A path
 * passes through checked() before the caller sees it.
 */
#include "platform/system/FileChooser.hpp"

#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/log/Log.hpp"
#include "platform/time/Scheduler.hpp"

extern char** environ;

namespace llyfr {

// [SECTION] filters

std::vector<std::string> FileChooser::Filter::pattern_list() const {
    std::vector<std::string> out;
    size_t start = 0;
    // The bound includes the end, so a trailing separator yields one last empty item. For "*.xml;"
    // the starts are 0 and 6: "*.xml" is kept, the empty item is dropped, and start 7 ends the
    // loop.
    while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        if (end == std::string::npos) end = patterns.size();
        std::string item = patterns.substr(start, end - start);
        while (!item.empty() && item.front() == ' ') item.erase(item.begin());
        while (!item.empty() && item.back() == ' ') item.pop_back();
        if (!item.empty()) out.push_back(item);
        start = end + 1;
    }
    return out;
}

bool FileChooser::Filter::matches(std::string_view path) const {
    // Without a slash the whole path is the name; a path ending in a slash has no name and matches
    // nothing.
    std::string name(path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1));
    if (name.empty()) return false;
    // FNM_PERIOD makes a leading dot match only a literal dot, so "*.xml" does not accept ".xml".
    // Case counts too: "A.XML" is not accepted.
    for (auto& p : pattern_list())
        if (fnmatch(p.c_str(), name.c_str(), FNM_PERIOD) == 0) return true;
    return false;
}

// [SECTION] the dialog on its worker

// Shared by the chooser and the worker that waits for the dialog; whichever goes last frees it.
struct FileChooser::Dialog {
    // 0 while there is no process to signal: before the start and after the wait.
    std::atomic<pid_t> pid{0};
    std::atomic<bool> closed{false};
    std::atomic<bool> open{false};
    std::string answer;
    std::string error;

    void close() {
        // Set before the pid is read, while run() stores the pid before it reads this flag.
        // Whichever thread comes second sees the other's write, so a close during the start still
        // ends the dialog.
        closed = true;
        if (pid_t p = pid.load(); p > 0) ::kill(p, SIGTERM);
    }

    // Worker thread: runs the program, reads what it prints, waits for its end.
    void run(const std::string& program, std::vector<std::string> args) {
        int out[2];
        // Close-on-exec keeps both pipe ends out of other programs started meanwhile; a stray copy
        // of the write end would hold back the end of file. The copy made as descriptor 1 below
        // does stay open in the dialog.
        if (::pipe2(out, O_CLOEXEC) != 0) {
            error = std::string("no pipe (") + std::strerror(errno) + ")";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        // A started program inherits blocked and ignored signals. Resetting them lets the SIGTERM
        // from close() reach the dialog whatever this thread has blocked.
        for (int sig : {SIGINT, SIGTERM, SIGPIPE}) sigaddset(&defaults, sig);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        std::vector<std::string> words;
        words.push_back(program);
        for (auto& a : args) words.push_back(std::move(a));
        std::vector<char*> argv;
        // Pointers are taken only after all words are in place, since a growing vector may move
        // its strings.
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        // The error is the return value, not errno.
        int err = posix_spawnp(&child, program.c_str(), &actions, &attr, argv.data(), environ);
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (err != 0) {
            ::close(out[0]);
            error = program + " could not be started (" + std::strerror(err) + ")";
            return;
        }
        pid = child;
        // Closed while it was starting: it goes at once.
        if (closed) ::kill(child, SIGTERM);
        std::string text;
        char buffer[4096];
        // Reads until end of file, which comes only when every write end is closed; that is why
        // ours was closed above. Data past the limit is still read, so the program cannot block on
        // a full pipe.
        for (;;) {
            ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n > 0) {
                // A path, not a book: anything longer is not an answer.
                if (text.size() < 65536) text.append(buffer, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        ::close(out[0]);
        int status = 0;
        // Repeated when a signal interrupts the wait, so the child is reaped and status is filled
        // in.
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        pid = 0;
        // Cancel (1) and a closed dialog give no answer; so does anything that is not one line.
        if (closed || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        // A line break left inside the text means several lines, and answer stays empty, which
        // counts as cancelled.
        if (text.find('\n') == std::string::npos) answer = text;
    }
};

// [SECTION] choosing

FileChooser::FileChooser(Scheduler& scheduler, Options options)
    : _scheduler(scheduler), _options(std::move(options)) {}

FileChooser::~FileChooser() {
    // Comes first because the dialog's completion callback uses this object. The Dialog itself
    // lives on through the worker's shared pointer.
    _pending.disconnect_all();
    if (_dialog) _dialog->close();
}

void FileChooser::give_answer(const std::string& filter_name, std::string path) {
    _answers[filter_name] = std::move(path);
}

// The worker clears the flag before the completion callback runs, so this can be false while
// _dialog is still set.
bool FileChooser::dialog_open() const { return _dialog && _dialog->open; }

std::vector<std::string> FileChooser::dialog_arguments(const std::string& title, const Filter& filter) const {
    std::string patterns;
    // Patterns are rejoined with spaces: name "XML" with "*.xml; *.txt" gives "--file-filter=XML |
    // *.xml *.txt".
    for (auto& p : filter.pattern_list()) patterns += (patterns.empty() ? "" : " ") + p;
    std::vector<std::string> args = {"--file-selection", "--title=" + title,
                                     "--file-filter=" + filter.name + " | " + patterns};
    if (!_options.start_folder.empty()) {
        std::string folder = _options.start_folder;
        // The trailing slash marks the path as a folder to open in, not a file to preselect.
        if (folder.back() != '/') folder += '/';
        args.push_back("--filename=" + folder);
    }
    return args;
}

std::string FileChooser::checked(const std::string& path, const Filter& filter) {
    // An empty path is already a cancelled choice, so it passes without a log line.
    if (path.empty() || filter.matches(path)) return path;
    log_line("FileChooser: " + path + " is not a " + filter.name + " file (" + filter.patterns +
             "); the choice counts as cancelled");
    return {};
}

Connection FileChooser::choose(const std::string& title, const Filter& filter, Done done) {
    Connection answer;
    if (auto it = _answers.find(filter.name); it != _answers.end()) {
        // The path is copied now; a later give_answer() does not alter a choice already on its
        // way.
        answer = _scheduler.post([path = it->second, filter, done = std::move(done)] {
            if (done) done(checked(path, filter));
        });
        _pending += answer;
        return answer;
    }
    if (!_options.dialogs || dialog_open()) {
        // The missing-window message is logged once per chooser, the open-dialog message at each
        // refused choice.
        if (!_options.dialogs && !_told_no_dialog) {
            _told_no_dialog = true;
            log_line("FileChooser: no dialog without a window; \"" + title + "\" is cancelled");
        } else if (_options.dialogs) {
            log_line("FileChooser: a dialog is open already; \"" + title + "\" is cancelled");
        }
        answer = _scheduler.post([done = std::move(done)] {
            if (done) done({});
        });
        _pending += answer;
        return answer;
    }
    auto dialog = std::make_shared<Dialog>();
    // Set here, not on the worker, so a second choose() straight after this one already finds the
    // dialog open.
    dialog->open = true;
    _dialog = dialog;
    answer = _scheduler.run_in_background(
        [dialog, program = _options.program, args = dialog_arguments(title, filter)]() mutable {
            dialog->run(program, std::move(args));
            dialog->open = false;
        },
        [this, dialog, filter, done = std::move(done)] {
            // Another choose() may have put a new dialog in _dialog since the worker finished;
            // only our own is cleared.
            if (_dialog == dialog) _dialog.reset();
            if (!dialog->error.empty())
                log_line("FileChooser: " + dialog->error + "; the choice is cancelled");
            if (done) done(checked(dialog->answer, filter));
        });
    _pending += answer;
    return answer;
}

}  // namespace llyfr
