/*
 * Lists one category's pages as a row of thumbnails, each of which asks for its page when tapped.
 * init turns the page entries into records and queues their pictures; once the queue reports its
 * end, build_thumbnails places the row from the records still usable. Opening, language and
 * loading can come in differing orders, so the shared state bridges them: _enabled tells a late
 * build to connect the taps itself, and the kept languageXML lets it write the captions. Taps pass
 * through change_page, which sends the request as an event from the sub-menu.
 */
#include "book/toolbar/SubMenu.hpp"

#include <map>

#include "book/navigation/LanguageText.hpp"
#include "book/navigation/NewPageEvent.hpp"
#include "platform/Platform.hpp"
#include "platform/bundle/SymbolSpace.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/files/FileQueue.hpp"
#include "platform/files/PathGuard.hpp"
#include "platform/input/PointerEvent.hpp"
#include "platform/log/Log.hpp"

namespace llyfr::book {

SubMenu::SubMenu(Platform& platform, std::string kind, std::string default_node,
                 std::shared_ptr<const Timeline> timeline)
    : Clip(std::move(timeline)), _platform(platform), _kind(std::move(kind)) {
    main_node = std::move(default_node);
    set_name(_kind);
}

// The handlers capture `this`, so they are cut before the members they use are destroyed.
SubMenu::~SubMenu() {
    _loading.disconnect_all();
    _taps.disconnect_all();
}

void SubMenu::init(const AppContext& context, const std::string& node) {
    _context = context;
    settingsXML = context.settingsXML;
    main_node = node;

    menu_list = _platform.symbols().create_as<MenuList>("MenuList", _platform);
    if (!menu_list) {
        log_line(_kind +
                 ": [init] the library has no symbol MenuList; the row of thumbnails does not scroll");
        // A list without a look keeps menu_list non-null, which build_thumbnails relies on: it
        // uses the pointer unchecked.
        menu_list = std::make_shared<MenuList>(_platform, nullptr);
    }
    menu_list->set_name("menu_list");
    add_child(menu_list);

    auto& book = _platform.book_files();
    _queue = std::make_unique<FileQueue>(_platform.scheduler(), book.source());
    _queue->set_log_failures(false);
    XmlNode category = settingsXML ? settingsXML.root().child(main_node) : XmlNode();
    for (const XmlNode& page : category.children("page")) {
        Entry e;
        e.path = page.attribute("path");
        e.name = page.attribute("name");
        e.where = page.where();
        std::string visible = page.attribute("visible");
        // Exactly "false" or "no" hides a page; another value, such as "No", leaves it shown.
        e.shown = visible != "false" && visible != "no";
        auto img = page.attribute_if("img");
        auto left_out = [&](const std::string& why) {
            log_line(_kind + ": " + e.where + ": " + why + "; the page " + e.path +
                     " is left out of the menu");
            e.usable = false;
        };
        if (!img || img->empty()) {
            left_out("the page has no img");
        } else if (auto clean = normalise_relative_path(*img); !clean) {
            left_out("img \"" + *img + "\" is not a path inside the book (" + clean.error() + ")");
        } else {
            e.img = *clean;
            // Hidden pages are queued too, so an unusable picture is logged even for a page that
            // is not shown.
            _queue->add_image(e.img);
        }
        // The test of `usable` keeps an entry with neither picture nor path to one log line. The
        // picture may be queued by now; the build skips the entry all the same.
        if (e.path.empty() && e.usable) left_out("the page has no path");
        _entries.push_back(std::move(e));
    }
    _loading += _queue->add_event_listener(FileQueue::ITEM_FAILED, [this](Event& ev) {
        auto* f = ev.as<FileQueueEvent>();
        if (!f) return;
        // Failures are matched by picture path, so one failed file drops each entry that names it.
        // Entries already left out are passed over and not logged again.
        for (auto& e : _entries) {
            if (e.img != f->path || !e.usable) continue;
            e.usable = false;
            log_line(_kind + ": " + e.where + ": the thumbnail " + e.img + " cannot be used (" + f->reason +
                     "); the page " + e.path + " is left out of the menu");
        }
    });
    _loading += _queue->add_event_listener(FileQueue::QUEUE_COMPLETE, [this](Event&) {
        build_thumbnails();
        // The pictures now live in the thumbnails; the queue goes once its report is over.
        _loading += _platform.scheduler().post([this] { _queue.reset(); });
    });
    _queue->start();
}

void SubMenu::build_thumbnails() {
    Container& content = menu_list->scrollbar_content();
    bool logged = false;
    // Each thumbnail keeps its own picture: taken from the queue, copied only for a second
    // entry with the same one.
    std::map<std::string, std::shared_ptr<const Image>> taken;
    for (const Entry& e : _entries) {
        if (!e.shown || !e.usable) continue;
        std::shared_ptr<Image> picture;
        // With two entries on one picture, the first takes it from the queue and the second copies
        // it. A null result is remembered as well, so the queue is not asked for it again.
        if (auto it = taken.find(e.img); it != taken.end()) {
            if (it->second) picture = std::make_shared<Image>(*it->second);
        } else {
            picture = _queue->take_image(e.img);
            taken.emplace(e.img, picture);
        }
        if (!picture) continue;
        auto thumbnail = _platform.symbols().create_as<MenuObject>("MenuObject");
        if (!thumbnail) {
            if (!logged)
                log_line(
                    _kind +
                    ": [init] the library has no symbol MenuObject; thumbnails show their pictures only");
            logged = true;
            thumbnail = std::make_shared<MenuObject>();
        }
        // Both messages share `logged`, so a missing symbol is not followed by a second line about
        // its missing caption field.
        if (!logged && !thumbnail->object_txt()) {
            log_line(_kind +
                     ": [init] the symbol MenuObject has no part object_txt; thumbnails show no captions");
            logged = true;
        }
        thumbnail->page_path = e.path;
        thumbnail->xml_id = e.name;
        content.add_child(thumbnail);
        thumbnail->set_picture(std::move(picture));
        thumbnail->set_y(BTN_MARGIN_Y);
        int x = button_leftx + BTN_SEP_X;
        thumbnail->set_x(x);
        double w = thumbnail->width();
        // The fraction is dropped: a first thumbnail at x 20 and 150.6 wide gives a right edge of
        // 170, and the next one starts at 190.
        button_leftx = static_cast<int>(x + w);
        // Comes before set_caption, which shrinks the text to the width of the field set here.
        thumbnail->fit_caption(w);
        if (languageXML) thumbnail->set_caption(LanguageText::get(languageXML, thumbnail->xml_id));
        button_list.push_back(thumbnail);
    }
    _built = true;
    menu_list->init();
    if (_enabled) {
        // Open already: the new thumbnails answer at once.
        for (auto& t : button_list) enable_thumbnail(*t);
    } else {
        menu_list->disable_scrollbar();
    }
}

void SubMenu::setup_text(XmlDocument languageXML_, std::string /*language*/) {
    languageXML = std::move(languageXML_);
    // Does nothing before the row is built; the thumbnails then take their captions from the kept
    // file.
    for (auto& t : button_list) t->set_caption(LanguageText::get(languageXML, t->xml_id));
}

void SubMenu::enableBtn() {
    _enabled = true;
    if (menu_list) menu_list->enable_scrollbar();
    enableUniqueButtons();
    // Dropping the old connections first keeps a second opening from making one tap ask twice.
    _taps.disconnect_all();
    for (auto& t : button_list) enable_thumbnail(*t);
}

void SubMenu::enable_thumbnail(MenuObject& thumbnail) {
    // The captured reference stays valid because button_list keeps the thumbnail alive.
    _taps += thumbnail.add_event_listener(pointer::TAP, [this, &thumbnail](Event& e) {
        e.stop_propagation();
        change_page(thumbnail);
    });
}

void SubMenu::disableBtn() {
    disableUniqueButtons();
    _taps.disconnect_all();
    _enabled = false;
}

// Loading is left running, so a menu closed early still gets its row when the queue ends.
void SubMenu::cleanUp() {
    disableBtn();
    if (menu_list) menu_list->cleanUp();
}

void SubMenu::dispose() {
    cleanUp();
    // Cut before the queue goes, so no late report can start a build.
    _loading.disconnect_all();
    _queue.reset();
}

void SubMenu::change_page(const MenuObject& thumbnail) {
    if (!menu_list || !menu_list->state().valid_click) return;
    NewPageEvent request(NewPageEvent::NEW_PAGE,
                         NewPageObject(thumbnail.page_path, NewPageObject::INSTANT, true, 1), true);
    dispatch_event(request);
}

}  // namespace llyfr::book
