#pragma once
// The page tester's root: one page bundle and one page description, chosen in its window and
// run alone with the book's page types in their tester mode (no catalogue, no toolbar, no
// language file), then run again from disk whenever the author asks (the reload button, F5)
// or saves either file (a watcher).
//
// Files. The tester's folder lies two levels below the book's root (as every page folder,
// "swf/story"); the platform's book is that root, so every path goes through its guards. A
// chosen file keeps only its name and is read from the folder; narration is found as
// "../../" + its path from the folder (the pages do that), music from the folder first and
// then the same way.
//
// A run reads and parses both files before it touches the page on show: when either fails,
// the page and its reload button stay, and the log says which file and where. Each run gives
// the page bundle a fresh symbol space (the library's names stay), so an edit to a symbol the
// bundle exports shows, and a fresh settings store emptied to its defaults (the language taken
// from the description's name), so a bone found shows again.
//
// Trace: "tester_choice" (what, name: empty when cancelled), "page_shown" (path, type,
// language), "tester_reload" (cause: "button", "key" or "watch"; ok). No page views.

#include <functional>
#include <memory>
#include <string>

#include "book/description/PageDescription.hpp"
#include "book/navigation/IPageHolder.hpp"
#include "book/navigation/PageTypeRegistry.hpp"
#include "platform/audio/SoundLibrary.hpp"
#include "platform/bundle/SymbolSpace.hpp"
#include "platform/core/Connection.hpp"
#include "platform/files/FileSource.hpp"
#include "platform/log/Log.hpp"

namespace llyfr {
class BundleLoader;
class FileQueue;
class FileWatcher;
class Platform;
class TextField;
}  // namespace llyfr

namespace llyfr::book {
class GlobalVars;
class ReadAlong;
class SoundControl;
}  // namespace llyfr::book

namespace llyfr::book::tester {

struct MainOptions {
    // The tester's folder, from the book's root ("swf/story").
    std::string folder;
    // The same folder in the file system, for the watcher.
    std::string folder_on_disk;
    // Run the page again when either file changes on disk (`--no-watch`: false).
    bool watch = true;
    // The window's artwork (tester.llb, a bundle folder or a packed one).
    FileSourcePtr window;
    std::string window_name = "tester.llb";
    // Start-up cannot go on (no library in the book, no window artwork).
    std::function<void(const std::string& message)> fail_startup;
};

// What the tester keeps. Main alone changes it; others
// read it through Main::state().
struct MainState {
    // The chosen files' names, without folders; empty until chosen.
    std::string swf_path, xml_path;
    std::shared_ptr<Clip> page_swf;
    std::shared_ptr<const PageDescription> page_xml;
    std::shared_ptr<IPageHolder> current_page;
    // The page's music.
    std::unique_ptr<SoundControl> sound_control;
};

class Main : private MainState {
public:
    using State = MainState;

    static constexpr const char* LIBRARY_PATH = "library.llb";
    static constexpr const char* WINDOW_SYMBOL = "Tester";
    static constexpr const char* QUEUE_NAME = "xmlCompare";
    // The two filters of the choosers; their names are also those of the answers given
    // beforehand (`--bundle`, `--description`).
    static constexpr const char* BUNDLE_FILTER = "Page bundle";
    static constexpr const char* BUNDLE_PATTERN = "*.llb";
    static constexpr const char* XML_FILTER = "XML";
    static constexpr const char* XML_PATTERN = "*.xml;";
    // Causes of a run after the first, as traced.
    static constexpr const char* BUTTON = "button";
    static constexpr const char* KEY = "key";
    static constexpr const char* WATCH = "watch";

    // `page_types`: the book's page types in their tester mode; they outlive the Main.
    Main(Platform& platform, const PageTypeRegistry& page_types, MainOptions options);
    ~Main();
    Main(const Main&) = delete;
    Main& operator=(const Main&) = delete;

    // Loads the book's library and the window's artwork; the window shows in a later tick.
    void start();
    // The end of the run: the page cleans up, nothing more is loaded or watched.
    void shutdown();

    // Runs the page again (the reload button, F5, the watcher). Nothing before start or before
    // both files are chosen; during a run, one more run follows it.
    void reload(const std::string& cause);

    // [SECTION] what tests read
    // The window's root clip; null until it shows.
    Clip* window() const { return _window.get(); }
    bool started() const { return _started; }
    bool loading() const { return _loading; }
    bool watching() const;
    GlobalVars* global_vars() const { return _global_vars.get(); }
    const State& state() const { return *this; }

    // The language a description is written in, by its name ("title_en.xml": "en"; "cy" when
    // the name says neither).
    static std::string language_of(const std::string& description_name);

private:
    void maybe_show_window();
    void show_window();
    void browse(bool bundle);
    void chosen(bool bundle, const std::string& path);
    void start_clicked();
    void run(const std::string& cause);
    void bundle_loaded();
    void description_read();
    void fail_run(const std::string& reason);
    void show_page();
    void start_music();
    void end_run(bool ok);
    std::string book_path(const std::string& name) const;
    void set_text(const char* field, const std::string& text);

    Platform& _platform;
    const PageTypeRegistry& _page_types;
    MainOptions _options;
    std::unique_ptr<BundleLoader> _library;
    std::unique_ptr<BundleLoader> _window_loader;
    std::shared_ptr<Clip> _window;
    std::shared_ptr<DisplayObject> _reload_btn;
    std::unique_ptr<GlobalVars> _global_vars;
    // The book's marks, read from its configuration two levels above the page's folder; none
    // of its other read-along helps (a page tried alone is not read to anyone).
    std::unique_ptr<ReadAlong> _read_along;
    // The library's names alone, taken once it has loaded; every run starts from them.
    SymbolSpace _library_symbols;
    SoundLibrary _library_sounds;
    // The names of the page shown, put back when a run fails.
    SymbolSpace _shown_symbols;
    SoundLibrary _shown_sounds;
    // The page's bundle, and the one a run is loading.
    std::unique_ptr<BundleLoader> _page_bundle;
    std::unique_ptr<BundleLoader> _loading_bundle;
    std::unique_ptr<FileQueue> _queue;
    std::shared_ptr<const PageDescription> _loading_xml;
    std::unique_ptr<FileWatcher> _watcher;
    std::string _cause;
    std::string _again;        // the cause of one more run after this one
    std::string _xml_problem;  // why the queue could not read the description
    LogOnce _music_log;
    bool _library_done = false;
    bool _window_done = false;
    bool _started = false;
    bool _loading = false;
    bool _ended = false;
    bool _failed = false;
    ConnectionSet _start_listeners;  // browse and start
    ConnectionSet _loads;            // the run's loaders
    ScopedConnection _reload_tap;
    ScopedConnection _keys;
    ConnectionSet _choices;
};

}  // namespace llyfr::book::tester
