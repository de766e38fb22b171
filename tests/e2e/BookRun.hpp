#pragma once
// Headless whole runs of the player (or the page tester) for tests: a temporary folder with the
// run's data folder, its scripts, shots and traces; the store seeded before a run and read
// after it; the trace of the last run, its events by kind and its screenshots.

#include <chrono>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "e2e/RunProgram.hpp"
#include "platform/display/Image.hpp"
#include "platform/store/KeyValueStore.hpp"
#include "support/TempFolder.hpp"

namespace llyfr::test {

using Env = std::map<std::string, std::optional<std::string>>;

// The programs of the build.
std::string llyfr_program();
std::string tester_program();

// No display, and the log file kept inside `dir` (its "state" folder).
Env headless_env(const TempFolder& dir);

class BookRun {
    std::unique_ptr<TempFolder> _own;  // before `dir`, which may refer to it

public:
    // In a folder of its own.
    BookRun();
    // In `shared`, which outlives it: runs made there see each other's data folder and shots.
    explicit BookRun(const TempFolder& shared);
    BookRun(const BookRun&) = delete;
    BookRun& operator=(const BookRun&) = delete;

    const TempFolder& dir;
    std::string book;                   // --book; the built sample book unless set
    std::vector<std::string> options;   // added to every run of the player
    Env env;                            // added to headless_env(dir)
    ProgramResult result;               // of the last run
    std::vector<nlohmann::json> trace;  // of the last run

    // The player on `book` with the data folder dir/"data", from `start` (empty: the book's own
    // start page), then `options` and `more`. Fails the test unless it exits 0.
    void go(const std::string& start, const std::string& script, const std::vector<std::string>& more = {});
    // `program` with "--headless", `args`, and the run's script, shots (dir/"shots") and trace.
    void launch(const std::string& program, std::vector<std::string> args, const std::string& script);
    // The last run's trace file.
    const std::string& trace_file() const { return _trace_file; }

    // The player's settings store in dir/"data"; seed it before a run, read it after one.
    std::unique_ptr<KeyValueStore> store() const;
    StoreValue stored(const std::string& key) const;

    // Events of `kind` later than `after` seconds, in order.
    std::vector<nlohmann::json> events(const std::string& kind, double after = -1) const;
    // The paths of the page views; the steps of the text_step events.
    std::vector<std::string> views() const;
    std::vector<std::string> steps() const;
    // The files played on `channel`; whether a played file's name holds `part`.
    std::vector<std::string> played_on(const std::string& channel) const;
    bool played(const std::string& part) const;
    // Times of the script commands that begin with `prefix`, in order.
    std::vector<double> command_times(const std::string& prefix) const;
    // Logged lines that hold `text`.
    size_t logged(const std::string& text) const;
    // The shot dir/"shots"/`name`.png (a failed expectation, and an empty image, when missing).
    Image shot(const std::string& name) const;

private:
    std::string _trace_file;
};

// The sample book's title page: English chosen by its language button, as a child would, and
// stored for the runs after it.
void choose_english(BookRun& run);

// From story 1 of the sample book: the toolbar's handle, then `taps` (a menu button and one of
// its thumbnails); `path` is shown in `language`, and the toolbar has closed again.
void expect_reached_from_menu(BookRun& run, const std::string& taps, const std::string& path,
                              const std::string& language);

}  // namespace llyfr::test
