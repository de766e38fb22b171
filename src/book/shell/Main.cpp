/*
 * Runs one book from start to shutdown. The start sets up the settings, then loads the artwork
 * library and the start-up XML side by side; when both are done, a posted call checks the
 * documents and builds the page loader and the toolbar. From then on the toolbar's events drive
 * the page loader through this class, and a language change gives both new texts. The two share
 * one context of settings, tracker and read-along state. A start that cannot go on ends in fail.
 */
#include "book/shell/Main.hpp"

#include "book/files/LoadFailedEvent.hpp"
#include "book/files/XMLFileStream.hpp"
#include "book/navigation/HighlightEvent.hpp"
#include "book/navigation/LanguageText.hpp"
#include "book/navigation/NewPageEvent.hpp"
#include "book/navigation/PageLoader.hpp"
#include "book/navigation/RefreshPageEvent.hpp"
#include "book/navigation/VoiceoverEvent.hpp"
#include "book/settings/GlobalVars.hpp"
#include "book/settings/ReadAlong.hpp"
#include "book/shell/SubMenuKinds.hpp"
#include "platform/Platform.hpp"
#include "platform/bundle/BundleLoader.hpp"
#include "platform/bundle/LoadedBundle.hpp"
#include "platform/bundle/SymbolSpace.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/files/FileQueue.hpp"
#include "platform/log/Log.hpp"

namespace llyfr::book {

Main::Main(Platform& platform, const PageTypeRegistry& page_types, MainOptions options)
    : _platform(platform), _page_types(page_types), _options(std::move(options)) {
    add_submenu_kinds(_submenu_kinds);
}

Main::~Main() {
    // The callbacks hold `this`, so the connections go before the members they use.
    _exit_listener.disconnect();
    _wiring.disconnect_all();
    _loading.disconnect_all();
}

void Main::fail(const std::string& message) {
    if (_failed) return;
    _failed = true;
    _running = false;
    // The runner logs what it is handed; only without one is the line written here.
    if (_options.fail_startup)
        _options.fail_startup(message);
    else
        log_line(message);
}

// [SECTION] start

void Main::start() {
    // onExit is hooked up only where the device maker's text contains "Android" and there is an
    // application to listen to.
    if (_options.device_maker.find("Android") != std::string::npos && _options.application)
        _exit_listener =
            _options.application->add_event_listener(DEACTIVATE, [this](Event& e) { onExit(e); });
    // Rendering is always at full quality here; there is no lower mode to leave.
    _platform.audio().set_ambient_mode();
    // The settings first: on a nearly full disk, the reader's settings matter more than the
    // page views waiting to be sent.
    global_vars = std::make_unique<GlobalVars>(_platform);
    global_vars->init();
    tracker = &_platform.tracker();

    load_library();
    main_queue = std::make_unique<FileQueue>(_platform.scheduler(), _platform.book_files().source());
    main_queue->add_xml(SETTINGS_PATH);
    // The path depends on the chosen language, so global_vars must be set up before this.
    main_queue->add_xml(LanguageText::path(global_vars->language()));
    // Failures are gathered here, not acted on: loadedXML decides whether a needed document is
    // missing and then reports them together.
    _loading += main_queue->add_event_listener(FileQueue::ITEM_FAILED, [this](Event& e) {
        if (auto* f = e.as<FileQueueEvent>()) _problems.push_back(f->reason.empty() ? f->path : f->reason);
    });
    _loading += main_queue->add_event_listener(FileQueue::QUEUE_COMPLETE, [this](Event&) {
        _queue_done = true;
        maybe_go_on();
    });
    // Started after both listeners are in place, so an early end cannot be missed.
    main_queue->start();
}

// The artwork library comes before anything is made from it; a book without one still runs,
// with no drawn parts.
void Main::load_library() {
    auto& book = _platform.book_files();
    _library = std::make_unique<BundleLoader>(_platform);
    // Most of the library's pictures are not shown in a given run (a closed menu's): each is
    // parsed for drawing when it is first drawn (llyfr-check still parses every one at once).
    _library->set_vectors_when_drawn(true);
    if (!book.is_file(LIBRARY_PATH) && !book.is_folder(LIBRARY_PATH)) {
        log_line("Main: [load_library] the book has no " + std::string(LIBRARY_PATH) +
                 "; nothing is drawn by name");
    } else if (auto started = _library->load_from_book(LIBRARY_PATH); !started) {
        log_line("Main: [load_library] " + started.error());
    }
    // No load is under way, so no event will come to set the flag. Going on is left to the queue,
    // which has not started yet.
    if (!_library->loading()) {
        _library_done = true;
        return;
    }
    // A failed library counts as done too, as the book can run without drawings.
    for (const char* type : {BundleLoader::COMPLETE, BundleLoader::FAILED}) {
        _loading += _library->add_event_listener(type, [this](Event&) {
            _library_done = true;
            maybe_go_on();
        });
    }
}

void Main::maybe_go_on() {
    // Called when either loader ends: the first to finish returns here, and the second goes on.
    if (!_queue_done || !_library_done) return;
    // Cleared before the posted call joins the same set, or that call would be dropped with the
    // listeners. Keeping it there lets shutdown and the destructor withdraw it.
    _loading.disconnect_all();
    // Out of the loaders' own events before they go.
    _loading += _platform.scheduler().post([this] { loadedXML(); });
}

void Main::loadedXML() {
    settingsXML = main_queue->xml(SETTINGS_PATH);
    auto language_path = LanguageText::path(global_vars->language());
    languageXML = main_queue->xml(language_path);
    std::string problems;
    for (auto& p : _problems) problems += (problems.empty() ? "" : "\n") + p;
    main_queue.reset();
    // Problems alone do not stop the start; a missing document does, and the problems then become
    // its message, one per line.
    if (!settingsXML || !languageXML) {
        fail("The book cannot start:\n" +
             (problems.empty() ? std::string("its start-up files cannot be read") : problems));
        return;
    }
    // A start path from the options makes the element unnecessary: this check fails only when both
    // are missing.
    if (!settingsXML.root().child("start_page").has_attribute("path") && _options.start_path.empty()) {
        fail("The book cannot start:\n" + settingsXML.root().where() + ": no start_page element with a path");
        return;
    }
    setup_pages();
}

void Main::setup_pages() {
    auto reading = read_read_along(settingsXML);
    for (auto& w : reading.warnings)
        log_line(std::string(SETTINGS_PATH) + ":" + std::to_string(w.line) + ": " + w.message);
    read_along = std::make_unique<ReadAlong>(reading.options);
    if (read_along->options().duck) _platform.audio().set_ducking(Ducking{});
    // Takes raw pointers, so read_along has to be made first, and the objects must outlast the
    // pages that use them.
    context = AppContext{settingsXML, global_vars.get(), tracker, read_along.get()};
    auto& stage = _platform.stage();

    // The library's drawing of Main lies under everything; its black bars go on top at the end.
    _artwork = _platform.symbols().create("Main");
    if (_artwork) {
        stage.add_child(_artwork);
        if (auto* bars = _artwork->child_by_name("black_bars")) black_bars = _artwork->shared_child(bars);
    }

    page_control = std::make_shared<PageLoader>(_platform, _page_types);
    stage.add_child(page_control);
    page_control->setup_text(languageXML, global_vars->language());
    page_control->init(context);

    // Three tries: the maker from the options, the library's symbol, then a toolbar without a
    // drawing. The code below relies on one being set.
    if (_options.make_toolbar) toolbar = _options.make_toolbar();
    if (!toolbar) toolbar = _platform.symbols().create_as<Toolbar>("Toolbar", _platform, _submenu_kinds);
    if (!toolbar) {
        log_line("Main: [setup_pages] the library has no symbol Toolbar; the toolbar has no drawing");
        toolbar = std::make_shared<Toolbar>(_platform, _submenu_kinds, nullptr);
    }
    stage.add_child(toolbar);
    toolbar->setup_text(languageXML, global_vars->language());
    toolbar->init(context);

    {
        _wiring += toolbar->add_event_listener(NewPageEvent::NEW_PAGE, [this](Event& e) { newPage(e); });
        // ReadAlong raises its own event from this, and only when the state has changed.
        _wiring += toolbar->add_event_listener(
            Toolbar::MENU_CHANGE, [this](Event&) { read_along->set_menu_open(toolbar->menu_open()); });
        _wiring += toolbar->add_event_listener(RefreshPageEvent::REFRESH_PAGE,
                                               [this](Event& e) { changeLanguage(e); });
        _wiring += toolbar->add_event_listener(HighlightEvent::HIGHTLIGHT_CHANGE, [this](Event& e) {
            if (auto* h = e.as<HighlightEvent>()) page_control->toggle_hightlight(*h);
        });
        _wiring += toolbar->add_event_listener(VoiceoverEvent::VOICEOVER_CHANGE, [this](Event& e) {
            if (auto* v = e.as<VoiceoverEvent>()) page_control->toggle_voiceover(*v);
        });
    }
    _wiring += page_control->add_event_listener(RefreshPageEvent::CHANGE_LANG,
                                                [this](Event& e) { changeLanguage(e); });
    _wiring += page_control->add_event_listener(PageLoader::HIDE_TOOLBAR,
                                                [this](Event& e) { toolbar->close_toolbar(e); });
    // The first page of the run is part of the start: if it cannot be shown, the start fails.
    _wiring += page_control->add_event_listener(PageLoader::START_FAILED, [this](Event& e) {
        auto* f = e.as<LoadFailedEvent>();
        if (!f) return;
        e.stop_propagation();
        fail("The book cannot start:\nits first page " + f->path + " cannot be shown: " + f->reason);
    });
    // Set before loadPage: if the first page fails during that call, fail clears the flag, and
    // setting it afterwards would undo that.
    _running = true;

    std::string start = _options.start_path.empty() ? settingsXML.root().child("start_page").attribute("path")
                                                    : _options.start_path;
    page_control->loadPage(start);
    // Added last, to lie above the page and the toolbar; null when the library's drawing has no
    // such child.
    if (black_bars) stage.add_child(black_bars);
}

// [SECTION] running

void Main::newPage(Event& event) {
    event.stop_propagation();
    auto* request = event.as<NewPageEvent>();
    if (!request) return;
    // A menu's own duration is not used: menu pages always arrive in the default second.
    auto& o = request->event_object;
    page_control->loadPage(o.page_path, o.page_tran, o.hide_toolbar, true);
}

void Main::changeLanguage(Event& event) {
    event.stop_propagation();
    log_verbose("Main: [changeLanguage]");
    loadingXML = std::make_unique<XMLFileStream>(_platform);
    bool loaded = false;
    ConnectionSet listeners;
    listeners += loadingXML->add_event_listener(XMLFileStream::LOAD_COMPLETE, [&](Event& e) {
        e.stop_propagation();
        loaded = true;
    });
    // The read completes before it returns.
    loadingXML->loadXML(LanguageText::path(global_vars->language()));
    // The listener writes to a local variable, so it must be gone before this method returns.
    listeners.disconnect_all();
    // Checked before languageXML is replaced, so a failed read keeps the old texts in use.
    if (!loaded || !loadingXML->getXMLData()) {
        log_line("Main: [changeLanguage] " + LanguageText::path(global_vars->language()) +
                 " cannot be read; the language stays as it was");
        return;
    }
    languageXML = loadingXML->getXMLData();
    updateLanguage();
}

void Main::updateLanguage() {
    // Both get the new texts before the page is loaded again, so the refresh works with them.
    page_control->setup_text(languageXML, global_vars->language());
    toolbar->setup_text(languageXML, global_vars->language());
    page_control->loadPage(PageLoader::REFRESH_PAGE, "instant", false, false);
}

void Main::onExit(Event& event) {
    event.stop_propagation();
    // Disconnected first, so a second deactivation does not run this again.
    _exit_listener.disconnect();
    if (_options.request_exit) _options.request_exit();
    // Both are null if the event comes while the start-up files are still loading.
    if (toolbar) toolbar->cleanUp();
    if (page_control) page_control->cleanUp();
}

void Main::shutdown() {
    _exit_listener.disconnect();
    // Withdrawn before the clean-up, or a posted loadedXML could still build the pages after it.
    _loading.disconnect_all();
    if (toolbar) toolbar->cleanUp();
    if (page_control) page_control->cleanUp();
    _wiring.disconnect_all();
    // The audio belongs to the platform, so the ducking set in setup_pages has to be taken back
    // here.
    _platform.audio().set_ducking(std::nullopt);
    _running = false;
}

}  // namespace llyfr::book
