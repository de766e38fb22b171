#pragma once
// A desktop file chooser with a type filter (the page tester picks a bundle and a description
// with it). The answer always comes on a later tick, in the completion phase: the full path of
// the chosen file, or an empty text when the choice was cancelled.
//
// Where the answer comes from, first match wins:
//   1. an answer given beforehand for the filter's name (the tester's `--bundle FILE` and
//      `--description FILE`), headless or not;
//   2. with dialogs on (a window is open), a zenity dialog started with posix_spawnp and an
//      argument list (no shell reads the title, filter or folder), waited for on a worker
//      thread so the window keeps running;
//   3. otherwise the choice is cancelled (logged once).
// An answer whose file name matches none of the filter's patterns counts as cancelled (logged):
// a dialog's own filter can be switched off by its user, and given answers are typed by hand.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Connection.hpp"

namespace llyfr {

class Scheduler;

class FileChooser {
public:
    struct Filter {
        // Shown to the user, and the key of answers given beforehand ("XML").
        std::string name;
        // Shell patterns of file names, separated by ";" ("*.xml;"); empty items are skipped.
        std::string patterns;

        std::vector<std::string> pattern_list() const;
        // Does the file name of `path` (its last component) match one of the patterns?
        bool matches(std::string_view path) const;
    };

    struct Options {
        // Open dialogs (a window is there); false: only answers given beforehand.
        bool dialogs = false;
        // The dialog program, found on PATH.
        std::string program = "zenity";
        // Where the dialog starts; empty: the working folder.
        std::string start_folder;
    };

    // The chosen file's path; empty: cancelled.
    using Done = std::function<void(const std::string& path)>;

    FileChooser(Scheduler& scheduler, Options options);
    // A dialog still open is closed (its answer is dropped).
    ~FileChooser();
    FileChooser(const FileChooser&) = delete;
    FileChooser& operator=(const FileChooser&) = delete;

    // Where later dialogs start.
    void set_start_folder(std::string folder) { _options.start_folder = std::move(folder); }
    // Every later choice under a filter of this name is answered with `path`, without a dialog.
    void give_answer(const std::string& filter_name, std::string path);

    // Asks for one file (see above). Disconnecting the result drops the answer; a dialog stays
    // open until its user closes it or the chooser goes. One dialog at a time: a choice asked
    // for while one is open is cancelled.
    Connection choose(const std::string& title, const Filter& filter, Done done);

    // Is a dialog open now?
    bool dialog_open() const;

    // The arguments the dialog program gets (without the program itself).
    std::vector<std::string> dialog_arguments(const std::string& title, const Filter& filter) const;

private:
    struct Dialog;
    static std::string checked(const std::string& path, const Filter& filter);

    Scheduler& _scheduler;
    Options _options;
    std::map<std::string, std::string> _answers;
    std::shared_ptr<Dialog> _dialog;
    // The answers on their way; none arrives once the chooser has gone.
    ConnectionSet _pending;
    bool _told_no_dialog = false;
};

}  // namespace llyfr
