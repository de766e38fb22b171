/*
 * Shows one page on its own: the book's library and a small window are loaded, a bundle and a
 * description are chosen there, and that page is run, then run again on demand. start() leads
 * through maybe_show_window() to show_window(), whose start button begins the first run. A run
 * goes by events from run() to bundle_loaded(), description_read() and show_page(), or leaves
 * through fail_run(). Both ways close in end_run(), which begins a further run if _again holds a
 * cause. _loading is true all that while, which is how reload() knows to wait.
 */
#include "book/tester/Main.hpp"

#include <algorithm>

#include "book/navigation/PageLoader.hpp"
#include "book/settings/GlobalVars.hpp"
#include "book/settings/ReadAlong.hpp"
#include "book/sound/SoundControl.hpp"
#include "platform/Platform.hpp"
#include "platform/bundle/BundleLoader.hpp"
#include "platform/bundle/LoadedBundle.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/files/FileQueue.hpp"
#include "platform/files/FileWatcher.hpp"
#include "platform/files/PathGuard.hpp"
#include "platform/input/PointerEvent.hpp"
#include "platform/log/Log.hpp"
#include "platform/system/FileChooser.hpp"
#include "platform/text/TextField.hpp"

namespace llyfr::book::tester {

namespace {

const char* const SWF_BROWSE = "swf_browse_btn";
const char* const SWF_TEXT = "swf_path_txt";
const char* const XML_BROWSE = "xml_browse_btn";
const char* const XML_TEXT = "xml_path_txt";
const char* const START = "start_btn";
const char* const RELOAD = "reloadBtn";
const char* const BUNDLE_EXTENSION = ".llb";

// Trailing slashes go first, since a bundle may be a folder: "/work/title.llb/" gives "title.llb".
// The path "/" alone gives an empty name, which chosen() treats like a cancelled choice.
std::string file_name(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folder_of(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

Main::Main(Platform& platform, const PageTypeRegistry& page_types, MainOptions options)
    : _platform(platform), _page_types(page_types), _options(std::move(options)) {
    sound_control = std::make_unique<SoundControl>(platform);
}

Main::~Main() { shutdown(); }

std::string Main::language_of(const std::string& description_name) {
    for (const char* lang : {GlobalVars::LANG_CY, GlobalVars::LANG_EN}) {
        std::string tail = std::string("_") + lang + ".xml";
        // The name must be longer than the tail: "title_en.xml" has 12 characters against 7 and
        // matches, while a bare "_en.xml" falls through to the default.
        if (description_name.size() > tail.size() &&
            description_name.compare(description_name.size() - tail.size(), tail.size(), tail) == 0)
            return lang;
    }
    return GlobalVars::LANG_CY;
}

bool Main::watching() const { return _watcher && _watcher->running(); }

// A name may itself climb: with the folder "swf/story", "../../xml/settings.xml" becomes
// "swf/story/../../xml/settings.xml", which show_page() normalises before reading.
std::string Main::book_path(const std::string& name) const {
    return _options.folder.empty() ? name : _options.folder + "/" + name;
}

// [SECTION] start: the library and the window

void Main::start() {
    auto& book = _platform.book_files();
    if (!book.is_file(LIBRARY_PATH) && !book.is_folder(LIBRARY_PATH)) {
        _failed = true;
        if (_options.fail_startup)
            _options.fail_startup(
                "The page tester cannot start: " + book.location() + " has no " + LIBRARY_PATH +
                ".\nIts folder must lie two levels below a book's root, as swf/story does.");
        return;
    }
    if (!_options.window) {
        _failed = true;
        if (_options.fail_startup)
            _options.fail_startup("The page tester cannot start: its window's artwork (" +
                                  _options.window_name + ") is missing.");
        return;
    }
    // The library first, as in the book: its names are the ones every page finds.
    _library = std::make_unique<BundleLoader>(_platform);
    // Both outcomes count as done, so a library that fails to load still lets the window appear.
    for (const char* type : {BundleLoader::COMPLETE, BundleLoader::FAILED})
        _start_listeners += _library->add_event_listener(type, [this](Event&) {
            _library_done = true;
            maybe_show_window();
        });
    log_line("loading asset: app:/" + std::string(LIBRARY_PATH));
    if (auto started = _library->load_from_book(LIBRARY_PATH); !started) {
        log_line("Main: [start] " + std::string(LIBRARY_PATH) + ": " + started.error() +
                 "; nothing is drawn by name");
        _library_done = true;
    }
    _window_loader = std::make_unique<BundleLoader>(_platform);
    _start_listeners += _window_loader->add_event_listener(BundleLoader::COMPLETE, [this](Event&) {
        _window_done = true;
        maybe_show_window();
    });
    _start_listeners += _window_loader->add_event_listener(BundleLoader::FAILED, [this](Event& e) {
        _failed = true;
        if (_options.fail_startup)
            _options.fail_startup("The page tester cannot start: its window's artwork " +
                                  _options.window_name +
                                  " cannot be loaded: " + e.as<BundleLoadEvent>()->reason);
    });
    _window_loader->load_source(_options.window, _options.window_name);
}

void Main::maybe_show_window() {
    // Either loader may finish last, so both call this and the later one gets through.
    if (!_library_done || !_window_done || _window || _failed) return;
    // Out of the loaders' own events first.
    _start_listeners += _platform.scheduler().post([this] { show_window(); });
}

void Main::show_window() {
    // The set is emptied before it is filled again with the window's buttons; the other way round
    // would drop those too.
    _start_listeners.disconnect_all();
    _library_symbols = _platform.symbols();
    _library_sounds = _platform.sounds();
    _window = _window_loader->bundle() ? _window_loader->bundle()->root() : nullptr;
    if (!_window) return;
    _platform.stage().add_child(_window);
    struct Wiring {
        const char* name;
        std::function<void()> tap;
    } wiring[] = {{SWF_BROWSE, [this] { browse(true); }},
                  {XML_BROWSE, [this] { browse(false); }},
                  {START, [this] { start_clicked(); }}};
    for (auto& w : wiring) {
        DisplayObject* button = _window->child_by_name(w.name);
        if (!button) {
            log_line("Main: [start] the window has no " + std::string(w.name));
            continue;
        }
        button->set_use_hand_cursor(true);
        // The handler takes its own copy of the function, since the wiring array is gone when
        // show_window() returns.
        _start_listeners += button->add_event_listener(pointer::TAP, [tap = w.tap](Event& e) {
            e.stop_propagation();
            tap();
        });
    }
    if (DisplayObject* reload = _window->child_by_name(RELOAD)) {
        _reload_btn = _window->shared_child(reload);
        _reload_btn->set_visible(false);
    } else {
        log_line("Main: [start] the window has no " + std::string(RELOAD));
    }
    set_text(SWF_TEXT, "");
    set_text(XML_TEXT, "");
    // Held apart from _start_listeners, which start_clicked() empties: F5 has to work after that.
    _keys = _platform.stage().add_event_listener(key::DOWN, [this](Event& e) {
        if (auto* k = e.as<KeyEvent>(); k && k->name() == "F5") reload(KEY);
    });
}

void Main::set_text(const char* field, const std::string& text) {
    if (!_window) return;
    // A missing child gives a null pointer, which the cast passes on, so a missing field and a
    // child of another type both end in the log line.
    if (auto* tf = dynamic_cast<TextField*>(_window->child_by_name(field)))
        tf->set_text(text);
    else
        log_line("Main: the window has no text field " + std::string(field));
}

// [SECTION] choosing

void Main::browse(bool bundle) {
    FileChooser::Filter filter = bundle ? FileChooser::Filter{BUNDLE_FILTER, BUNDLE_PATTERN}
                                        : FileChooser::Filter{XML_FILTER, XML_PATTERN};
    // The answer comes through _choices, so that start_clicked() and shutdown() can drop one still
    // pending.
    _choices += _platform.file_chooser().choose(
        bundle ? "Choose the page's bundle" : "Choose the page's description", filter,
        [this, bundle](const std::string& path) { chosen(bundle, path); });
}

void Main::chosen(bool bundle, const std::string& path) {
    const std::string name = path.empty() ? std::string() : file_name(path);
    _platform.trace().emit("tester_choice", {{"what", bundle ? "bundle" : "description"}, {"name", name}});
    // Once started, a late answer must not change the names, because each step of a run works out
    // its path from them afresh.
    if (name.empty() || _started) return;
    // Only the name is kept: the file is read from the tester's folder, wherever it was chosen.
    const std::string dir = folder_of(path);
    if (!dir.empty() && dir != _options.folder_on_disk)
        log_line("Main: [browse] " + path + " lies outside the tester's folder; " +
                 (_options.folder_on_disk.empty() ? name : _options.folder_on_disk + "/" + name) +
                 " is read instead");
    (bundle ? swf_path : xml_path) = name;
    set_text(bundle ? SWF_TEXT : XML_TEXT, "-" + name + "-");
}

void Main::start_clicked() {
    if (swf_path.empty() || xml_path.empty()) return;
    // The choosing is over for this run of the tester.
    _start_listeners.disconnect_all();
    _choices.disconnect_all();
    _started = true;
    // The watcher works on file-system paths, so without folder_on_disk there is none, and only F5
    // and the button run the page again.
    if (_options.watch && !_options.folder_on_disk.empty()) {
        _watcher = std::make_unique<FileWatcher>(
            _platform.scheduler(), std::vector<std::string>{_options.folder_on_disk + "/" + swf_path,
                                                            _options.folder_on_disk + "/" + xml_path});
        _watcher->start([this] { reload(WATCH); });
    }
    run("start");
}

// [SECTION] running: both files read before the page is touched

void Main::reload(const std::string& cause) {
    if (!_started || _ended) return;
    // Only the newest cause is kept: three saves during one load lead to a single further run.
    if (_loading) {
        // One more run follows, which reads the files as they are by then.
        _again = cause;
        return;
    }
    run(cause);
}

// Only begins the work and returns; the rest follows from the loader's events, and _loading stays
// true until end_run().
void Main::run(const std::string& cause) {
    _loading = true;
    _cause = cause;
    // From here on a change is a change to what this run reads.
    if (_watcher) _watcher->rebase();
    // Kept for fail_run(), and so taken before the two assignments below overwrite them.
    _shown_symbols = _platform.symbols();
    _shown_sounds = _platform.sounds();
    // The bundle's names are its own again, so an edit to an exported symbol shows.
    if (current_page)
        log_line("Main: [reload] " + book_path(swf_path) +
                 " defines its symbols and sounds afresh (the library's stay)");
    // This has to come before load_from_book(), or the new bundle would be defined on top of the
    // last run's names.
    _platform.symbols() = _library_symbols;
    _platform.sounds() = _library_sounds;

    const std::string path = book_path(swf_path);
    _loading_bundle = std::make_unique<BundleLoader>(_platform);
    _loads +=
        _loading_bundle->add_event_listener(BundleLoader::COMPLETE, [this](Event&) { bundle_loaded(); });
    _loads += _loading_bundle->add_event_listener(BundleLoader::FAILED, [this](Event&) {
        // The loader has said why, with the bundle's name.
        fail_run({});
    });
    log_line("loading asset: app:/" + path);
    if (auto started = _loading_bundle->load_from_book(path); !started) {
        // Failures come on a later tick, like completions.
        _loads += _platform.scheduler().post(
            [this, reason = "Main: [loadAsset] " + path + ": " + started.error()] { fail_run(reason); });
    }
}

void Main::bundle_loaded() {
    const std::string path = book_path(xml_path);
    _queue = std::make_unique<FileQueue>(_platform.scheduler(), _platform.book_files().source());
    // description_read() logs the failure itself, with the reason noted below, so the queue is
    // told not to.
    _queue->set_log_failures(false);
    _queue->add_xml(path);
    _xml_problem.clear();
    _loads += _queue->add_event_listener(FileQueue::ITEM_FAILED, [this](Event& e) {
        if (auto* f = e.as<FileQueueEvent>()) _xml_problem = f->reason;
    });
    _loads += _queue->add_event_listener(FileQueue::QUEUE_COMPLETE, [this](Event&) {
        // Out of the queue's own report before it goes.
        _loads += _platform.scheduler().post([this] { description_read(); });
    });
    log_line("loading xml: app:/" + path);
    _queue->start();
}

void Main::description_read() {
    const std::string path = book_path(xml_path);
    XmlDocument doc = _queue->xml(path);
    if (!doc) {
        // A parse error says "file:line: message" itself; a read error says why.
        const std::string& why = _xml_problem;
        // rfind() with position 0 tests only the start: a reason that begins
        // "swf/story/title.xml:" is used as it is, another gets the path in front, and an empty
        // one becomes "cannot be read".
        fail_run(
            "Main: [" + std::string(QUEUE_NAME) + "] " +
            (why.rfind(path + ":", 0) == 0 ? why : path + ": " + (why.empty() ? "cannot be read" : why)));
        return;
    }
    _queue.reset();
    _loading_xml = std::make_shared<const PageDescription>(PageDescription::read(doc));
    show_page();
}

void Main::fail_run(const std::string& reason) {
    if (!reason.empty()) log_line(reason);
    log_line("Main: [" + std::string(_cause == "start" ? "start" : "reload") + "] " +
             (current_page ? "the page stays as it was" : "no page is shown") +
             (_watcher ? "; save the files again or press F5" : "; press F5 to read them again"));
    _loads.disconnect_all();
    if (_loading_bundle) _loading_bundle->unload();
    // This may be running inside the loader's own FAILED event, so the loader is not destroyed
    // here but handed to an empty task that releases it later. The pointers become shared ones
    // because a closure holding a unique_ptr cannot be copied.
    _platform.scheduler().post([b = std::shared_ptr<BundleLoader>(std::move(_loading_bundle))] {});
    _platform.scheduler().post([q = std::shared_ptr<FileQueue>(std::move(_queue))] {});
    // Undoes what run() did to the names, so the page still on show finds its own again.
    _platform.symbols() = _shown_symbols;
    _platform.sounds() = _shown_sounds;
    // Comes last, as it may begin the next run at once, which fills the members just cleared.
    end_run(false);
}

void Main::show_page() {
    _loads.disconnect_all();
    const std::string& type = _loading_xml->page().type;
    auto page = _page_types.create(type, _platform);
    // The last point where a run can fail. The new page is created before the old one is touched,
    // so a refusal leaves the old one on show.
    if (!page) {
        fail_run("Main: [run] no page type can run " + _loading_xml->source_name());
        return;
    }
    if (!_page_types.has(type))
        log_line(_loading_xml->source_name() + ":" + std::to_string(_loading_xml->page().line) +
                 ": page type \"" + type + "\" is not known; the page runs as " + _page_types.resolve(type));
    // The page on show goes first, with everything it started.
    if (current_page) {
        // The order matters from here to the unload below: the page cleans up while it is still in
        // the window and its bundle is loaded, then the sounds stop, and only then does the bundle
        // go.
        current_page->cleanUp();
        if (_window) _window->remove_child(current_page.get());
        _platform.scheduler().post([old = std::move(current_page)] {});
    }
    if (_reload_btn) _reload_btn->set_visible(false);
    _reload_tap.disconnect();
    _platform.audio().stop_all();
    sound_control->cleanup();
    if (_page_bundle) _page_bundle->unload();
    _platform.scheduler().post([b = std::shared_ptr<BundleLoader>(std::move(_page_bundle))] {});
    _page_bundle = std::move(_loading_bundle);
    page_swf = _page_bundle->bundle() ? _page_bundle->bundle()->root() : nullptr;
    page_xml = std::move(_loading_xml);

    current_page = std::move(page);
    if (_window) _window->add_child(current_page);
    if (_reload_btn && _window) {
        // The page was added after the button and would otherwise cover it.
        _window->raise_to_top(_reload_btn.get());
        _reload_btn->set_visible(true);
        _reload_btn->set_use_hand_cursor(true);
        if (auto* c = _reload_btn->as_container()) c->set_mouse_children(false);
        _reload_tap = _reload_btn->add_event_listener(pointer::TAP, [this](Event& e) {
            e.stop_propagation();
            reload(BUTTON);
        });
    }

    // A store emptied to its defaults, in the description's language.
    _global_vars.reset();
    _global_vars = std::make_unique<GlobalVars>(_platform, GlobalVars::Options::tester());
    _global_vars->init();
    const std::string language = language_of(xml_path);
    if (language != _global_vars->language()) _global_vars->set_language(language);

    // The marked word looks as it will in the book.
    ReadAlongOptions marks;
    // With the folder "swf/story" this is "xml/settings.xml". If a step fails, from the path to
    // the parse, marks simply keeps its defaults.
    if (auto settings = normalise_relative_path(book_path("../../xml/settings.xml"));
        settings && _platform.book_files().is_file(*settings))
        if (auto bytes = _platform.book_files().read(*settings))
            if (auto doc = XmlDocument::parse(
                    std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), *settings))
                marks.highlight = read_read_along(*doc).options.highlight;
    // The page just cleaned up may still reach the one before until the next tick.
    _platform.scheduler().post([old = std::shared_ptr<ReadAlong>(std::move(_read_along))] {});
    _read_along = std::make_unique<ReadAlong>(marks);

    PageContext context;
    context.asset_swf = page_swf;
    context.page_xml = page_xml;
    // The page gets plain pointers to the store and the marks; Main owns both and replaces them
    // only after the page has cleaned up.
    context.global_vars = _global_vars.get();
    context.read_along = _read_along.get();
    current_page->init(context);
    start_music();

    std::string page_path = book_path(swf_path);
    if (page_path.ends_with(BUNDLE_EXTENSION))
        page_path.resize(page_path.size() - std::string(BUNDLE_EXTENSION).size());
    _platform.trace().emit(
        "page_shown",
        {{"path", page_path}, {"type", _page_types.resolve(page_xml->page().type)}, {"language", language}});
    // The next run, if one waits, begins inside this call, so nothing that belongs to this run may
    // follow it.
    end_run(true);
}

void Main::start_music() {
    // The folder first, as the tester's own layout has it; then, as narration is found, two
    // levels up, where a book keeps its music.
    auto locate = [this](const std::string& file) {
        // For "music/tune.mp3" and the folder "swf/story", the first try is
        // "swf/story/music/tune.mp3" and the second "music/tune.mp3".
        const std::string here = book_path(file);
        if (auto p = normalise_relative_path(here); p && _platform.book_files().is_file(*p)) return *p;
        auto up = normalise_relative_path(book_path("../../" + file));
        if (!up) {
            log_line(page_xml->source_name() + ":" + std::to_string(page_xml->page().line) + ": music \"" +
                     file + "\" is neither in the tester's folder nor in the book");
            return here;
        }
        _music_log(*up, "Main: [music] " + here + " is not there; " + *up + " plays");
        return *up;
    };
    PageLoader::start_page_music(*sound_control, _platform.random(), page_xml->page(), locate);
}

void Main::end_run(bool ok) {
    if (_cause != "start") _platform.trace().emit("tester_reload", {{"cause", _cause}, {"ok", ok}});
    // Must be false before reload() below, which would otherwise only store the cause in _again
    // once more.
    _loading = false;
    if (!_again.empty()) {
        std::string cause = std::move(_again);
        // A moved-from string has no guaranteed content, so it is emptied by hand; a leftover
        // would cause run after run.
        _again.clear();
        reload(cause);
    }
}

// [SECTION] end

void Main::shutdown() {
    if (_ended) return;
    _ended = true;
    // Callbacks are cut first, so that none can reach the page or the bundles while they are taken
    // down.
    _loads.disconnect_all();
    _start_listeners.disconnect_all();
    _choices.disconnect_all();
    _reload_tap.disconnect();
    _keys.disconnect();
    if (_watcher) _watcher->stop();
    if (current_page) {
        current_page->cleanUp();
        if (_window) _window->remove_child(current_page.get());
        current_page.reset();
    }
    if (sound_control) sound_control->cleanup();
    if (_loading_bundle) _loading_bundle->unload();
    if (_page_bundle) _page_bundle->unload();
    if (_window) _window->remove_from_parent();
}

}  // namespace llyfr::book::tester
