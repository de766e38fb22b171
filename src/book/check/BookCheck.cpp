/*
 * Checks a whole book, or one bundle with one description, and gathers errors and warnings in
 * _messages. A full run reads the settings, queues the pages they name, checks the library, the
 * menus and the settings screen, and then works through the queue. Page types can add pages to
 * that queue through _asked, and a walk of the pages folder adds those nothing named. The library
 * must be read before the checks that consult _library, and the bones check comes last because it
 * compares the _bones_seen records left by the page checks.
 */
#include "book/check/BookCheck.hpp"

#include <algorithm>
#include <cctype>
#include <set>

#include "book/check/AppListChecks.hpp"
#include "book/check/DescriptionCheck.hpp"
#include "book/check/EntryChecks.hpp"
#include "book/check/SettingsChecks.hpp"
#include "book/navigation/PageNodes.hpp"
#include "book/settings/ReadAlong.hpp"
#include "platform/bundle/BundleDecoder.hpp"
#include "platform/bundle/SymbolFactory.hpp"
#include "platform/display/Clip.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/files/ImageDecoder.hpp"
#include "platform/files/PathGuard.hpp"
#include "platform/files/ZipSource.hpp"
#include "platform/text/TextField.hpp"

namespace llyfr::book {

// Counts the messages not marked as warnings, so a book with warnings alone gives 0.
size_t BookCheck::error_count() const {
    return static_cast<size_t>(
        std::count_if(_messages.begin(), _messages.end(), [](auto& m) { return !m.warning; }));
}

// One page while it is being checked. The bundle is loaded once, and `description` is set anew for
// each language, so both descriptions are held against the same artwork.
struct BookCheck::Page {
    std::string path;
    std::string description;  // the file being checked
    CheckedBundle bundle;
};

// [SECTION] the book

void BookCheck::run() {
    // The pages and menus to check come from the settings, so a file that cannot be read, is not
    // well-formed or has the wrong root ends the run here with a single error. Later failures are
    // reported and the run goes on.
    auto bytes = _book.read(SETTINGS);
    if (!bytes) {
        error(SETTINGS, 0, "cannot be read: " + bytes.error());
        return;
    }
    auto parsed = XmlDocument::parse(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), SETTINGS);
    if (!parsed) {
        error(SETTINGS, parsed.error().line, "not well-formed XML: " + parsed.error().message);
        return;
    }
    const XmlDocument& settings = *parsed;
    if (settings.root().name() != "settings") {
        error(SETTINGS, settings.root().line(), "the root element must be settings");
        return;
    }

    // Where each page path is first named, for messages about the page as a whole.
    std::map<std::string, int> lines;
    // emplace leaves an existing entry alone, so a page listed in two groups keeps the line of its
    // first listing.
    for (auto& group : settings.root().children())
        for (auto& entry : group.children("page"))
            if (auto p = entry.attribute_if("path")) lines.emplace(*p, entry.line());

    // Each page once, with where it is named first; "swf/story/./a" is "swf/story/a".
    std::vector<Asked> pages;
    // Holds normalised paths, so two spellings of one page are checked once. A path that cannot be
    // normalised is kept as written: it is still queued, and its failure to load is then reported.
    std::set<std::string> seen;
    auto add = [&](const std::string& path, int line, const std::string& file = SETTINGS) {
        if (path.empty()) return;
        auto key = normalise_relative_path(path);
        if (seen.insert(key ? *key : path).second) pages.push_back({path, file, line});
    };
    auto start = settings.root().child("start_page");
    if (!start || start.attribute("path").empty())
        error(SETTINGS, start ? start.line() : settings.root().line(), "no start_page path");
    else
        add(start.attribute("path"), start.line());

    PageNodes catalogue;
    catalogue.init(settings);
    // The catalogue holds paths without lines, so the line is looked up in `lines`; 0 stands for a
    // page with no known line.
    for (auto& category : catalogue.page_array)
        for (auto& path : category) add(path, lines.count(path) ? lines[path] : 0);
    // Pages a shown menu hides are pages of the book all the same (the seed clock game is
    // reached from the bones page).
    for (auto& button : settings.root().child("menu_buttons").children("button")) {
        // Mirrors the test in check_menus: a button counts as shown only when `visible` is exactly
        // "yes". Pages already queued from the catalogue are dropped by `add`.
        const std::string node = button.attribute("submenu_node");
        if (button.attribute("visible") != "yes" || node.empty()) continue;
        for (auto& entry : settings.root().child(node).children("page"))
            add(entry.attribute("path"), entry.line());
    }

    // Fills _library, which the menu, settings screen, read-along and page type checks below all
    // consult. Run later, it would leave them with an unread library and they would skip their
    // artwork checks.
    check_library();
    check_menus(settings);
    check_settings_screen(_book, settings, _library, _messages);
    check_app_lists(_book, settings, _messages);
    check_read_along(settings);
    // A page type may ask for pages of its own accord (the end page for the bones page): they
    // join the sweep, named where the description that asked gives its type.
    size_t next = 0;
    // The loop uses an index and copies the page because `add` may grow `pages` and move its
    // elements. Pages asked for during a check land at the end and are reached by the same loop.
    // It ends even if two page types ask for each other's pages, since `seen` refuses a path the
    // second time. `next` keeps its place between the two calls.
    auto check_queued = [&] {
        for (; next < pages.size(); ++next) {
            const Asked page = pages[next];
            check_page(page.path, page.file, page.line);
            for (auto& asked : _asked) add(asked.path, asked.line, asked.file);
            _asked.clear();
        }
    };
    // Must finish before unnamed_pages is called, so that pages asked for by a page type are
    // already in `seen` and are not taken for unnamed ones.
    check_queued();
    // Pages nothing above names are still in the book: an author may be trying one out, or a
    // page's own buttons reach it.
    for (auto& page : unnamed_pages(seen)) add(page.path, page.line, page.file);
    check_queued();
    // Needs the bone records of all the pages, including those found by the folder walk, so it
    // comes after the last sweep.
    check_bones(catalogue);
}

namespace {

std::string lower(std::string s) {
    // tolower is undefined for negative values other than EOF, and the bytes of a UTF-8 letter
    // such as ŵ can be negative in a plain char, hence the cast to unsigned char first.
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// Sub-menu kinds that list a category's pages, when no registry says so.
bool thumbnail_kind(const SubMenuRegistry* kinds, const std::string& kind) {
    if (kinds) return kinds->lists_pages(kind);
    return kind == "GameMenu" || kind == "CreateMenu" || kind == "PageMenu" || kind == "WatchMenu";
}

}  // namespace

void BookCheck::check_menus(const XmlDocument& settings) {
    // Marks where this check's messages begin, so the sort at the end leaves earlier ones, such as
    // those of the library check, in place.
    const size_t first = _messages.size();
    // The labels' and captions' keys: the element names of each language file.
    std::map<std::string, std::set<std::string>> keys;
    // A language file that cannot be read or parsed is never marked here. Without that,
    // missing_key would warn about each label and caption of that language although the file
    // itself is the trouble.
    std::map<std::string, bool> readable;
    for (const char* lang : LANGUAGES) {
        const std::string file = std::string("xml/language_") + lang + ".xml";
        auto bytes = _book.read(file);
        if (!bytes) continue;
        auto doc = XmlDocument::parse(
            std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), file);
        if (!doc) continue;
        readable[lang] = true;
        for (auto& el : doc->root().children()) keys[lang].insert(el.name());
    }
    auto missing_key = [&](int line, const std::string& what, const std::string& key,
                           const std::string& shown) {
        for (const char* lang : LANGUAGES)
            if (readable[lang] && !keys[lang].count(key))
                warn(SETTINGS, line,
                     what + ": the " + shown + " key " + quote(key) + " is not in xml/language_" + lang +
                         ".xml; the " + shown + " stays empty");
    };
    auto library_part = [&](const std::string& message) { error(_library.file, 0, message); };

    for (auto& button : settings.root().child("menu_buttons").children("button")) {
        const std::string name = button.attribute("btn_name");
        const std::string what = "button " + quote(name);
        const std::string visible = button.attribute("visible");
        // A hidden button gets no further checks. A spelling such as "Yes" is warned about first,
        // because it hides the button although the author probably meant to show it.
        if (visible != "yes") {
            if (lower(visible) == "yes")
                warn(SETTINGS, button.line(),
                     what + ": visible " + quote(visible) + " is not \"yes\"; the button is hidden");
            continue;
        }
        const std::string align = button.attribute("align");
        if (align != "left" && align != "right" && align != "centre")
            warn(SETTINGS, button.line(),
                 what + ": align " + quote(align) +
                     " is none of \"left\", \"right\", \"centre\"; the button stands at x 0");

        // The runtime builds no button when its symbol or its menu's kind or symbol is missing.
        if (_library.read) {
            // The export table can hold a null symbol, so a name that is present with no symbol
            // behind it is treated like a missing one.
            auto it = _library.exports.find(name);
            if (it == _library.exports.end() || !it->second) {
                error(SETTINGS, button.line(),
                      what + ": the library exports no " + quote(name) + "; there is no button");
            } else if (_library.checked.insert(name).second) {
                // `checked` remembers the symbols already looked into, so two buttons sharing one
                // symbol report its missing parts once. A clip has to be created because the parts
                // are looked up in an instance.
                auto face = it->second->create_clip();
                check_parts(*face, name,
                            {{"btn_normal"}, {"btn_selected"}, {"btn_down"}, {"btn_txt", PartSpec::Text}},
                            [&](std::string m) { library_part(m + " (the toolbar's button reaches it)"); });
            }
        }
        const std::string kind = button.attribute("submenu");
        // The kind must be known to the registry and also be exported by the library. Each test is
        // skipped when its source is absent, and an unknown kind gives one error, not two.
        if (_submenu_kinds && !_submenu_kinds->has(kind)) {
            error(SETTINGS, button.line(), what + ": no menu kind " + quote(kind) + "; there is no button");
        } else if (_library.read && !_library.exports.count(kind)) {
            error(SETTINGS, button.line(),
                  what + ": the library exports no " + quote(kind) + " for its menu; there is no button");
        }

        const std::string node = button.attribute("submenu_node");
        // The same name serves twice: as the key of the button's label in the language files and
        // as the settings element that lists the menu's pages.
        if (!node.empty()) missing_key(button.line(), what, node, "label");
        if (!thumbnail_kind(_submenu_kinds, kind)) continue;
        XmlNode category = node.empty() ? XmlNode() : settings.root().child(node);
        if (!category) {
            warn(SETTINGS, button.line(),
                 what +
                     (node.empty() ? std::string(": no submenu_node")
                                   : ": the category element " + quote(node) + " is not in the file") +
                     "; its menu is empty");
            continue;
        }
        for (auto& entry : category.children("page")) {
            const std::string page = "menu page " + quote(entry.attribute("path"));
            const std::string page_visible = entry.attribute("visible");
            // The rule is the reverse of the buttons' one: a page is shown unless `visible` is
            // exactly "no" or "false". An empty value therefore shows the page, and so does "No",
            // which gets a warning.
            const bool shown = page_visible != "false" && page_visible != "no";
            if (shown && (lower(page_visible) == "no" || lower(page_visible) == "false"))
                warn(SETTINGS, entry.line(),
                     page + ": visible " + quote(page_visible) +
                         " is neither \"no\" nor \"false\"; the page is shown");
            // A page the menu hides still has its picture loaded; without one it is only logged.
            auto report = [&](const std::string& m) {
                // The same fault weighs differently: on a shown page it costs the menu an entry
                // and is an error, on a hidden page it is a warning.
                if (shown)
                    error(SETTINGS, entry.line(), page + ": " + m + "; the menu leaves the page out");
                else
                    warn(SETTINGS, entry.line(), page + ": " + m);
            };
            const std::string img = entry.attribute("img");
            // Each test runs only when those before it passed, so a thumbnail gets at most one
            // message, the earliest that applies. Decoding comes last because a file can exist and
            // be readable and still not be a usable picture.
            if (img.empty()) {
                report("no thumbnail (img)");
            } else if (auto clean = normalise_relative_path(img); !clean) {
                report("the thumbnail " + quote(img) + " is not a path inside the book");
            } else if (!_book.is_file(*clean)) {
                report("the thumbnail " + quote(img) + " is missing");
            } else if (auto bytes = _book.read(*clean); !bytes) {
                report("the thumbnail " + quote(img) + " cannot be read: " + bytes.error());
            } else if (auto picture = decode_image(bytes->data(), bytes->size(), *clean); !picture) {
                report("the thumbnail " + quote(img) + " cannot be used: " + picture.error());
            }
            if (!shown) continue;
            const std::string caption = entry.attribute("name");
            if (caption.empty())
                warn(SETTINGS, entry.line(), page + ": no caption key (name); its caption stays empty");
            else
                missing_key(entry.line(), page, caption, "caption");
        }
    }
    // In the order of the settings file, then what its buttons found in the library.
    auto order = [](const CheckMessage& m) {
        // Messages about the settings sort by line as (0, line), and all others share the key (1,
        // 0). With a stable sort those others follow at the end in the order they were found.
        return std::make_pair(m.file == SETTINGS ? 0 : 1, m.file == SETTINGS ? m.line : 0);
    };
    std::stable_sort(_messages.begin() + static_cast<ptrdiff_t>(first), _messages.end(),
                     [&](const CheckMessage& a, const CheckMessage& b) { return order(a) < order(b); });
}

void BookCheck::check_read_along(const XmlDocument& settings) {
    auto reading = read_read_along(settings);
    for (auto& w : reading.warnings) warn(SETTINGS, w.line, w.message);
    // The switch matters only if reading to me is on, and with an unread library nothing can be
    // said about its artwork.
    if (!reading.options.read_to_me || !_library.read) return;
    // The settings screen shows read to me's switch only where its artwork has one; without it
    // the grown-ups cannot turn reading to me off but by "read" on the title.
    auto screen = _library.exports.find("AboutScreen");
    // A missing AboutScreen ends the check quietly here; the warning below is about a screen that
    // exists but lacks the switch.
    if (screen == _library.exports.end() || !screen->second) return;
    if (!screen->second->create_clip()->find("autoread_btn"))
        warn(SETTINGS, settings.root().child("read_along").line(),
             "read_along: read_to_me is on, but the library's \"AboutScreen\" has no \"autoread_btn\"; the "
             "settings screen shows no switch for it");
}

// Reads a bundle that is either a folder or a zip file. On failure it reports the reason and
// returns null, so callers need only test the pointer. A bundle that cannot be opened is reported
// where it was named, at from_file and from_line, while the decoder's own errors and notes are
// filed without a file or line.
std::shared_ptr<DecodedBundle> BookCheck::decode(const std::string& name, const std::string& what,
                                                 const std::string& from_file, int from_line) {
    // The empty failure is just a starting value: each branch below either replaces it or returns.
    Result<std::shared_ptr<DecodedBundle>> decoded = Result<std::shared_ptr<DecodedBundle>>::failure("");
    if (_book.is_folder(name)) {
        auto folder = _book.folder(name);
        if (!folder) {
            error(from_file, from_line, what + ": " + folder.error());
            return nullptr;
        }
        decoded = decode_bundle(**folder, name);
    } else if (_book.is_file(name)) {
        auto bytes = _book.read(name);
        if (!bytes) {
            error(from_file, from_line, what + ": " + bytes.error());
            return nullptr;
        }
        // The bytes are moved into shared ownership, so the zip source can read from them without
        // a second copy of the whole bundle.
        auto zip = ZipSource::open_bytes(std::make_shared<const Bytes>(std::move(*bytes)), name);
        if (!zip) {
            error(from_file, from_line, what + ": " + zip.error());
            return nullptr;
        }
        decoded = decode_bundle(**zip, name);
    } else {
        error(from_file, from_line, what + ": its bundle " + name + " is missing");
        return nullptr;
    }
    if (!decoded) {
        error("", 0, decoded.error());
        return nullptr;
    }
    // Notes do not stop the decoding, but they are counted as errors. The bundle is still
    // returned, so its contents are checked as well.
    for (auto& note : (*decoded)->notes) error("", 0, note);
    return *decoded;
}

// Always returns a CheckedBundle. When decoding fails, the root stays null and the sounds stay
// empty, which is why checks that look inside the artwork test the root first. The file name is
// set either way.
CheckedBundle BookCheck::load_bundle(const std::string& name, const std::string& what,
                                     const std::string& from_file, int from_line) {
    CheckedBundle bundle;
    bundle.file = name + "/bundle.json";
    if (auto decoded = decode(name, what, from_file, from_line)) {
        bundle.root = decoded->root()->create_clip();
        for (auto& [sound, file] : decoded->manifest.sounds) bundle.sounds.insert(sound);
    }
    return bundle;
}

// [SECTION] the artwork library

namespace {
// What the runtime reaches inside a symbol it creates by name: a dotted path, and whether it
// must be a clip of at least two frames or a text field.
struct Part {
    // The kind defaults to Any, so a part given by its path alone, like `black_bars`, has only to
    // exist.
    const char* path;
    enum Kind { Any, TwoFrames, Text } kind = Any;
};
// One symbol the runtime creates by name, with the parts it must hold. An empty part list asks
// only that the symbol be exported.
struct NamedSymbol {
    const char* name;
    const char* user;  // who creates it, for the message
    std::vector<Part> parts;
};
}  // namespace

void BookCheck::check_library() {
    const std::string file = std::string(LIBRARY) + "/bundle.json";
    // Starting from an empty record leaves `read` false if decoding fails. Later checks take that
    // as a sign to skip the library, and so do not call each symbol missing.
    _library = CheckedLibrary{};
    _library.file = file;
    auto decoded = decode(LIBRARY, "the artwork library", LIBRARY, 0);
    if (!decoded) return;
    // The symbols stay alive with the decoded bundle, kept for the page types' checks.
    _library_bundle = decoded;
    _library.read = true;
    auto& exported = _library.exports;
    for (auto& [as, symbol] : decoded->manifest.exports) {
        // An export whose symbol is not in the index is left out of the table, so it is later
        // reported as not exported by whichever check needs it.
        auto it = decoded->manifest.symbol_index.find(symbol);
        if (it != decoded->manifest.symbol_index.end())
            exported.emplace(as, decoded->symbols[static_cast<size_t>(it->second)].get());
    }
    for (auto& [sound, sound_file] : decoded->manifest.sounds) _library.sounds.insert(sound);
    const NamedSymbol wanted[] = {
        {"Main", "the book's root", {{"black_bars"}}},
        {"PageSwipeControl",
         "the text layer",
         {{"swipe_1", Part::TwoFrames},
          {"swipe_1.bubble_txt", Part::Text},
          {"swipe_1.highlight_sprite"},
          {"swipe_2", Part::TwoFrames},
          {"swipe_2.bubble_txt", Part::Text},
          {"swipe_2.highlight_sprite"},
          {"swipe_3", Part::TwoFrames},
          {"swipe_3.bubble_txt", Part::Text},
          {"swipe_3.highlight_sprite"}}},
        {"TurnPageBtn", "the page's arrows", {}},
        {"DorrikBoneSticker", "the bone-found sticker", {}},
        {"Toolbar", "the toolbar", {{"btn_toolbar.btn_open_sprite"}, {"btn_toolbar.btn_close_sprite"}}},
        {"MenuList",
         "the menus' row",
         {{"scrollbar_content"},
          {"slider_boundary"},
          {"scrollbar_slider"},
          {"scrollbtn_up"},
          {"scrollbtn_down"}}},
        {"MenuObject", "the menu thumbnail", {{"object_txt", Part::Text}}},
    };
    for (const NamedSymbol& w : wanted) {
        auto it = exported.find(w.name);
        if (it == exported.end() || !it->second) {
            // Without the symbol there is no clip to search, so its parts are not reported one by
            // one.
            error(file, 0, "exports no " + quote(w.name) + " (" + w.user + ")");
            continue;
        }
        auto clip = it->second->create_clip();
        if (std::string(w.name) == "DorrikBoneSticker" && clip->total_frames() < 2)
            error(file, 0, quote(w.name) + " has one frame; its found animation starts at frame 2");
        for (const Part& part : w.parts) {
            // The path may be dotted: `swipe_1.bubble_txt` is looked up inside `swipe_1`. If
            // `swipe_1` itself is missing, each of the three paths that go through it gets its own
            // error.
            DisplayObject* o = clip->find(part.path);
            std::string where = quote(std::string(w.name) + "." + part.path);
            if (!o) {
                error(file, 0,
                      quote(w.name) + " has no " + quote(part.path) + " (" + w.user + " reaches it)");
            } else if (part.kind == Part::TwoFrames) {
                // The cast gives null for an object that is not a clip, so a still shape and a
                // clip of one frame get the same message.
                auto* c = dynamic_cast<Clip*>(o);
                if (!c || c->total_frames() < 2)
                    error(file, 0,
                          where + " needs two frames: the current block's look and the look of one to come");
            } else if (part.kind == Part::Text && !dynamic_cast<TextField*>(o)) {
                error(file, 0, where + " must be a text field");
            }
        }
    }
}

void BookCheck::check_page(const std::string& page_path, const std::string& from_file, int from_line) {
    // The page tester runs a page from its folder, which it takes to lie two levels below the root.
    if (auto normal = normalise_relative_path(page_path);
        normal && std::count(normal->begin(), normal->end(), '/') != 2)
        warn(from_file, from_line,
             "page " + quote(page_path) +
                 ": its folder does not lie two levels below the book's root, so the page tester cannot run "
                 "it");
    // A page's bundle is named by its path plus BUNDLE_EXTENSION and its descriptions by the path
    // plus the language. "swf/story/a" has two slashes and passes the depth test above, while
    // "swf/a" has one and is warned about. Even when the bundle fails to load, both descriptions
    // are still checked, without its artwork.
    Page page{page_path,
              {},
              load_bundle(page_path + BUNDLE_EXTENSION, "page " + quote(page_path), from_file, from_line)};
    for (const char* lang : LANGUAGES) {
        page.description = page_path + "_" + lang + ".xml";
        check_description_file(page, lang, from_file, from_line);
    }
}

// Checks one bundle with one description and never reads the settings. The library is still read
// first because page type checks may ask it for symbols or sounds. Menus, pages asked for by the
// type and the bones of the story are not followed up here.
void BookCheck::check_pair(const std::string& bundle, const std::string& description) {
    check_library();
    std::string path = bundle;
    // Takes the extension off to get the page's path. The size must be greater than the
    // extension's, so a name that is nothing but the extension is kept whole and the path does not
    // become empty.
    if (path.size() > std::string_view(BUNDLE_EXTENSION).size() &&
        path.compare(path.size() - std::string_view(BUNDLE_EXTENSION).size(), std::string::npos,
                     BUNDLE_EXTENSION) == 0)
        path.resize(path.size() - std::string_view(BUNDLE_EXTENSION).size());
    Page page{path, description, load_bundle(bundle, "the bundle", bundle, 0)};
    const auto slash = bundle.rfind('/');
    _tester_folder = slash == std::string::npos ? std::string() : bundle.substr(0, slash);
    const auto dslash = description.rfind('/');
    // When the description has no slash its folder is the empty string, which equals
    // _tester_folder for a bundle that also lies at the root.
    if (description.substr(0, dslash == std::string::npos ? 0 : dslash) != _tester_folder)
        warn(description, 0,
             "the page tester reads the bundle and the description from one folder, " +
                 (_tester_folder.empty() ? std::string("the book's root") : _tester_folder));
    // The description's language by its name ("story_1_en.xml"); the tester's store starts in
    // Welsh otherwise.
    std::string language = LANGUAGES[0];
    // "_en.xml" is seven characters, so the last seven are compared. The length test comes first
    // because compare throws when its start lies beyond the end, and the subtraction would wrap
    // round for a shorter name.
    for (const char* lang : LANGUAGES)
        if (description.size() > 7 &&
            description.compare(description.size() - 7, 7, std::string("_") + lang + ".xml") == 0)
            language = lang;
    check_description_file(page, language, description, 0);
    // Cleared so that a later check with the same object does not inherit this pair's folder
    // through check_entries.
    _tester_folder.clear();
}

// [SECTION] one description

void BookCheck::check_description_file(Page& page, const std::string& language, const std::string& from_file,
                                       int from_line) {
    auto bytes = _book.read(page.description);
    if (!bytes) {
        // Reported where the page was named, since there is no description to point into.
        error(from_file, from_line,
              "page " + quote(page.path) + ": its description " + page.description +
                  " cannot be read: " + bytes.error());
        return;
    }
    auto d =
        PageDescription::parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                               page.description, false);
    check_description(page, d, language);
}

void BookCheck::check_description(Page& page, const PageDescription& d, const std::string& language) {
    // The checks run by kind of entry and not by line, so this description's messages are sorted
    // afterwards. Those from before this index belong to other files and must not be mixed in.
    size_t first = _messages.size();
    check_entries(page, d, language);
    // In the order of the file, for the author reading it alongside.
    std::stable_sort(_messages.begin() + static_cast<ptrdiff_t>(first), _messages.end(),
                     [](const CheckMessage& a, const CheckMessage& b) { return a.line < b.line; });
}

void BookCheck::check_entries(Page& page, const PageDescription& d, const std::string& language) {
    // Only noted here: run moves these requests into its queue after the page is done. The
    // description's path and the type's line go with them, so a missing page is reported where it
    // was asked for.
    for (auto& path : _page_types.pages_asked(d.page().type))
        _asked.push_back({path, page.description, d.page().line});
    // A record is added even if the page has no bone, because check_bones can only report a story
    // page without one if it finds its empty list. Each readable description adds its own record,
    // so a bone missing in one language is caught.
    BonesSeen bones{page.path, page.description, d.page().line, d.page().type, {}};
    for (const AnimEntry& a : d.anims())
        if (a.dorrik_bone) bones.bone_lines.push_back(a.line);
    _bones_seen.push_back(std::move(bones));
    DescriptionCheck c(_book, _page_types, page.description, page.bundle.root.get(), _messages);
    c.set_tester_folder(_tester_folder);
    check_reading(c, d);
    check_page_attributes(c, d);
    check_texts_and_voice_overs(c, d);
    for (const AnimEntry& a : d.anims()) check_anim(c, d, a);
    for (const ButtonEntry& b : d.buttons()) check_button(c, b);
    // Types without a check of their own give a null function. The type check works through the
    // same DescriptionCheck, so its messages join the others and are sorted with them.
    if (PageTypeCheckFn type_check = page_type_check(d.page().type)) {
        PageTypeCheck t(c, d, language, page.bundle, _library);
        type_check(t);
    }
}

// [SECTION] pages nothing names

namespace {

bool ends_with(std::string_view s, std::string_view end) {
    // The comparison is strict, so a file called just "_en.xml" does not count: nothing would be
    // left for the page's name.
    return s.size() > end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::vector<BookCheck::Asked> BookCheck::unnamed_pages(const std::set<std::string>& visited) {
    struct Found {
        std::string bundle;
        std::vector<std::string> descriptions;
    };
    // Bundle and descriptions meet under one key, their path without the ending.
    // "swf/story/a_en.xml" and the bundle of "swf/story/a" both give "swf/story/a". A map also
    // keeps the results in path order.
    std::map<std::string, Found> found;  // by page path
    const std::string_view extension = BUNDLE_EXTENSION;
    // Recursion is bounded: real folders form a tree, and linked ones are not entered.
    auto walk = [&](auto& self, const std::string& folder) -> void {
        auto listing = _book.list(folder);
        if (!listing) {
            // A pages folder that does not exist at all is passed over quietly. One that exists
            // but cannot be listed is warned about, as is any folder below it.
            if (folder != PAGES_FOLDER || _book.is_folder(folder))
                warn(folder, 0, "cannot be looked through for pages: " + listing.error());
            return;
        }
        for (auto& r : listing->refused) warn(folder + "/" + r.name, 0, "not read: " + r.why);
        for (auto& e : listing->entries) {
            const std::string path = folder + "/" + e.name;
            // Tested before the folder case, because a bundle may itself be a folder. It must be
            // recorded as a bundle and not walked into as if it held pages.
            if (ends_with(e.name, extension)) {
                found[path.substr(0, path.size() - extension.size())].bundle = path;
                continue;
            }
            if (e.folder) {
                if (!e.link) self(self, path);
                continue;
            }
            for (const char* lang : LANGUAGES) {
                const std::string tail = std::string("_") + lang + ".xml";
                if (ends_with(e.name, tail))
                    found[path.substr(0, path.size() - tail.size())].descriptions.push_back(path);
            }
        }
    };
    walk(walk, PAGES_FOLDER);

    std::vector<Asked> out;
    for (auto& [page, f] : found) {
        // `visited` holds normalised paths, and the keys here are built from the folder names
        // themselves, so a page the settings spell with "./" is still recognised.
        if (visited.count(page)) continue;
        if (f.descriptions.empty()) {
            warn(f.bundle, 0,
                 "page " + quote(page) + " has no description (" + page + "_cy.xml, " + page +
                     "_en.xml); nothing shows this bundle");
        } else if (f.bundle.empty()) {
            for (auto& d : f.descriptions)
                warn(d, 0,
                     "page " + quote(page) + " has no bundle " + page + std::string(extension) +
                         "; this description cannot be shown");
        } else {
            // One description is enough to queue the page. If the other language is missing,
            // check_page reports it against the bundle, which is all that names the page.
            out.push_back({page, f.bundle, 0});
        }
    }
    return out;
}

// [SECTION] the bones of the story

void BookCheck::check_bones(const PageNodes& catalogue) {
    // The story is the menu that holds the bones page: its pages at positions 1 to 10 keep the
    // ten bones the bones page shows (slot = position - 1).
    std::map<std::string, std::pair<int, int>> place;  // path -> category, position (the last listing wins)
    for (size_t c = 0; c < catalogue.page_array.size(); ++c)
        for (size_t p = 0; p < catalogue.page_array[c].size(); ++p)
            place[catalogue.page_array[c][p]] = {int(c), int(p)};
    int story = -1;
    // Finds the category by the type in the descriptions, not by a fixed menu name. A bones page
    // that is in no menu does not count.
    for (auto& seen : _bones_seen)
        if (seen.type == BONES_PAGE_TYPE && place.count(seen.path)) story = place[seen.path].first;
    // Without a bones page in a menu there is no story to compare with, so bones are neither
    // demanded nor warned about.
    if (story < 0) return;
    for (auto& seen : _bones_seen) {
        auto it = place.find(seen.path);
        // Positions count from 0, so the first page listed in the category keeps no bone, while
        // with ten bones the second keeps slot 0 and the eleventh slot 9.
        const bool keeps = it != place.end() && it->second.first == story && it->second.second >= 1 &&
                           it->second.second <= STORY_BONES;
        if (keeps && seen.bone_lines.empty()) {
            error(seen.file, seen.line,
                  "page " + quote(seen.path) + " is story page " + std::to_string(it->second.second) +
                      " but hides no bone (anim dorrik_bone); its room on the bones page stays empty");
        } else if (keeps) {
            for (size_t i = 1; i < seen.bone_lines.size(); ++i)
                error(seen.file, seen.bone_lines[i],
                      "anim dorrik_bone: a second bone on the page (the first at line " +
                          std::to_string(seen.bone_lines[0]) +
                          "); a page hides one, and only the last is its bone");
        } else {
            // Reached by pages outside the story's bone range, where a bone is allowed but has no
            // room to fill, so it is a warning and not an error.
            for (int line : seen.bone_lines)
                warn(seen.file, line,
                     "anim dorrik_bone: only the story's pages 1 to " + std::to_string(STORY_BONES) +
                         " hide the bones the bones page shows; a find here is not kept as one of them");
        }
    }
}

}  // namespace llyfr::book
