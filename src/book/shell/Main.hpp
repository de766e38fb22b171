#pragma once
// The book's root: it puts the platform into the book's modes, opens the settings store,
// loads the configuration and the language file, makes the page loader and the toolbar, wires
// their events and asks for the start page. Afterwards it reloads the language file when the
// language changes (and has the page on show built again), and on Android it ends the run
// when the app goes to the background.
//
// Start-up that cannot read or parse either file does not go on: it reports the file and the
// parser's line through `fail_startup` (the app shows a message screen; headless, it exits 2).
// The first page of the run is part of the start: when it cannot be shown (from the
// configuration or `start_path`), the start fails the same way.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "book/settings/AppContext.hpp"
#include "book/toolbar/SubMenuRegistry.hpp"
#include "book/toolbar/Toolbar.hpp"
#include "platform/core/Connection.hpp"
#include "platform/display/Container.hpp"
#include "platform/xml/Xml.hpp"

namespace llyfr {
class BundleLoader;
class Clip;
class FileQueue;
class Platform;
class Tracker;
}  // namespace llyfr

namespace llyfr::book {

class GlobalVars;
class PageLoader;
class PageTypeRegistry;
class ReadAlong;
class XMLFileStream;

struct MainOptions {
    // A page path to open instead of the configured start page.
    std::string start_path;
    // What the runtime reports as the device's maker; only "Android" devices end the run when
    // the app is sent to the background.
    std::string device_maker;
    // Raises "deactivate" when the app loses the foreground (null: never).
    EventDispatcher* application = nullptr;
    // Start-up cannot go on; the message names the file and, for a parse error, its line.
    std::function<void(const std::string& message)> fail_startup;
    // Asks the runtime to end the run.
    std::function<void()> request_exit;
    // Makes the toolbar in place of the library's (tests). By default the toolbar is the library
    // symbol Toolbar; a library without one gives a toolbar with no drawing (logged).
    std::function<std::shared_ptr<Toolbar>()> make_toolbar;
};

// What Main keeps for the run. Main alone changes it;
// others read it through Main::state().
struct MainState {
    std::shared_ptr<DisplayObject> black_bars;
    XmlDocument settingsXML;
    XmlDocument languageXML;
    std::unique_ptr<GlobalVars> global_vars;
    std::shared_ptr<PageLoader> page_control;
    std::shared_ptr<Toolbar> toolbar;
    Tracker* tracker = nullptr;
    std::unique_ptr<FileQueue> main_queue;
    std::unique_ptr<XMLFileStream> loadingXML;
    AppContext context;
    // The read-along helps of the configuration, for the pages and the toolbar.
    std::unique_ptr<ReadAlong> read_along;
};

class Main : private MainState {
public:
    using State = MainState;

    static constexpr const char* SETTINGS_PATH = "xml/settings.xml";
    static constexpr const char* LIBRARY_PATH = "library.llb";
    static constexpr const char* DEACTIVATE = "deactivate";

    Main(Platform& platform, const PageTypeRegistry& page_types, MainOptions options = {});
    // The toolbar's sub-menu kinds (the book's, from add_submenu_kinds).
    const SubMenuRegistry& submenu_kinds() const { return _submenu_kinds; }
    ~Main();
    Main(const Main&) = delete;
    Main& operator=(const Main&) = delete;

    // The start sequence; the files arrive in later ticks.
    void start();
    // Handler of the app's deactivation; registered on Android only.
    void onExit(Event& event);
    // The end of the run (the window closed): the toolbar and the page loader clean up, and
    // Main's own connections go.
    void shutdown();

    // From the wiring until the end of the run; false again after a failed start.
    bool running() const { return _running; }

    const State& state() const { return *this; }

private:
    void load_library();
    void maybe_go_on();
    void loadedXML();
    void setup_pages();
    void newPage(Event& event);
    void changeLanguage(Event& event);
    void updateLanguage();
    void fail(const std::string& message);

    Platform& _platform;
    const PageTypeRegistry& _page_types;
    SubMenuRegistry _submenu_kinds;
    MainOptions _options;
    std::shared_ptr<Clip> _artwork;
    std::unique_ptr<BundleLoader> _library;
    // What the queued load could not read or parse ("file:line: message").
    std::vector<std::string> _problems;
    bool _library_done = false;
    bool _queue_done = false;
    bool _running = false;
    bool _failed = false;
    Connection _exit_listener;
    ConnectionSet _wiring;
    ConnectionSet _loading;  // the start-up loads' events, then the step out of them
};

}  // namespace llyfr::book
