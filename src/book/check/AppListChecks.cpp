/*
 * Checks the Welsh and English app lists, the cached icons they name and the fallback icon. A list
 * passes through finding, reading, parsing and AppList::read in turn; a failure ends the work on
 * that language and leaves its slot empty, while the other still gets its turn. The two lists are
 * compared once both slots are filled. Messages are appended to `out`, where a final true marks a
 * warning and false an error.
 */
#include "book/check/AppListChecks.hpp"

#include <optional>
#include <set>
#include <string>

#include "book/check/DescriptionCheck.hpp"
#include "book/files/AppList.hpp"
#include "book/files/CachePath.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/files/ImageDecoder.hpp"

namespace llyfr::book {

namespace {

const char* const FALLBACK = "img/img_default.jpg";
// What the panel reads of a list, as it reads it.
constexpr size_t MAX_LIST_BYTES = size_t{1} << 20;
constexpr size_t MAX_ICON_BYTES = size_t{4} << 20;

bool web_address(const std::string& url) {
    auto starts = [&](const char* p) {
        const std::string prefix = p;
        if (url.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

// One button that is both visible and leads to AboutScreen is enough.
bool screen_shown(const XmlDocument& settings) {
    for (auto& button : settings.root().child("menu_buttons").children("button"))
        if (button.attribute("visible") == "yes" && button.attribute("submenu") == "AboutScreen") return true;
    return false;
}

}  // namespace

void check_app_lists(const BookFiles& book, const XmlDocument& settings, std::vector<CheckMessage>& out) {
    auto error = [&](const std::string& file, int line, std::string m) {
        out.push_back({file, line, std::move(m), false});
    };
    auto warn = [&](const std::string& file, int line, std::string m) {
        out.push_back({file, line, std::move(m), true});
    };
    const bool shown = screen_shown(settings);
    std::optional<AppList> lists[2];
    std::string files[2];
    // Shared by both languages, so an icon that both lists name is decoded and reported once.
    std::set<std::string> icons_checked;
    const char* const languages[2] = {"cy", "en"};
    for (int k = 0; k < 2; ++k) {
        const std::string file = files[k] = std::string("xml/applist_") + languages[k] + ".xml";
        if (!book.is_file(file)) {
            // A missing list matters when the screen can be reached; otherwise it is passed over
            // in silence.
            if (shown)
                warn(file, 0,
                     "is missing; the settings screen's other-apps panel is empty until the server answers");
            continue;
        }
        auto bytes = book.read(file, MAX_LIST_BYTES);
        if (!bytes) {
            error(file, 0, "cannot be read: " + bytes.error());
            continue;
        }
        auto doc = XmlDocument::parse(as_text(*bytes), file);
        if (!doc) {
            error(file, doc.error().line,
                  "not well-formed XML: " + doc.error().message + "; the panel shows no apps");
            continue;
        }
        auto list = AppList::read(*doc);
        if (!list) {
            error(file, doc->root().line(), "the root element must be apps; the panel shows no apps");
            continue;
        }
        for (const AppListNote& note : list->notes) warn(file, note.line, note.text);
        // These nodes are matched with list->apps by index, so both must cover the same elements
        // in the same order and under the same limit. The nodes are needed to see which elements
        // an app really has.
        std::vector<XmlNode> apps = doc->root().descendants("app", AppList::MAX_APPS);
        for (size_t i = 0; i < list->apps.size(); ++i) {
            const AppEntry& app = list->apps[i];
            // An app without a slug is named by its position, counted from 1.
            const std::string who =
                "app " + quote(app.app_slug.empty() ? std::to_string(i + 1) : app.app_slug);
            std::set<std::string> present;
            for (const XmlNode& child : apps[i].children()) {
                present.insert(child.name());
                bool known = false;
                for (const char* f : AppList::FIELDS) known = known || child.name() == f;
                if (!known)
                    warn(file, child.line(), who + ": the panel does not read <" + child.name() + ">");
            }
            for (const char* f : AppList::FIELDS)
                if (!present.count(f)) warn(file, app.line, who + " has no <" + std::string(f) + ">");
            // The result is tested in the chain below, where the first fault found is the one
            // reported: the address, then its cache path, then the cached file. *cache is read in
            // the last branch, where it is known to hold a path.
            auto cache = cache_path(app.app_img);
            if (!web_address(app.app_img))
                error(file, app.line,
                      who + ": app_img " + quote(app.app_img) +
                          " is not an http or https address; the fallback is shown");
            else if (!cache)
                error(file, app.line,
                      who + ": app_img " + quote(app.app_img) + ": " + cache.error() +
                          "; the icon is never kept and the fallback is shown");
            else if (app.app_slug != "wendle" && book.is_file(*cache) &&
                     icons_checked.insert(*cache).second) {
                // A failed read is passed on as a failed decode, so one message covers both.
                auto icon = book.read(*cache, MAX_ICON_BYTES);
                auto image = icon ? decode_image(icon->data(), icon->size(), *cache)
                                  : Result<Image>::failure(icon.error());
                if (!image)
                    error(*cache, 0,
                          "the icon of " + who + " cannot be shown: " + image.error() +
                              "; the panel shows the fallback and never downloads it");
            }
            // An absent link element was already warned about above; one that is present but empty
            // is reported here.
            for (auto [name, link] :
                 {std::pair{"app_ios", &app.app_ios}, std::pair{"app_android", &app.app_android}})
                if (present.count(name) && !web_address(*link))
                    warn(file, app.line,
                         who + ": " + name + " " + quote(*link) +
                             " is not an http or https link; it is never opened");
        }
        // Moved last, because the loop above still reads the list.
        lists[k] = std::move(*list);
    }
    if (lists[0] && lists[1]) {
        std::vector<std::string> slugs[2];
        for (int k = 0; k < 2; ++k)
            for (auto& a : lists[k]->apps) slugs[k].push_back(a.app_slug);
        // The vectors compare by order and the sets do not: a, b, c against b, a, c differ as
        // vectors but match as sets, which gives the message about another order.
        if (slugs[0] != slugs[1]) {
            std::set<std::string> a(slugs[0].begin(), slugs[0].end()), b(slugs[1].begin(), slugs[1].end());
            warn(files[1], lists[1]->xml.root().line(),
                 a == b ? "lists the apps of " + files[0] + " in another order; the panels differ by language"
                        : "lists other apps than " + files[0] + "; the panels differ by language");
        }
    }
    // The fallback matters if the screen can be reached or if at least one list could be read.
    if (shown || lists[0] || lists[1]) {
        auto bytes = book.read(FALLBACK, MAX_ICON_BYTES);
        // Tested before the result of the read, so that a missing file gets its own message and
        // not a read error.
        if (!book.is_file(FALLBACK)) {
            error(FALLBACK, 0,
                  "the panel's fallback icon is missing; an empty square stands in for icons not yet in");
        } else if (!bytes) {
            error(FALLBACK, 0, "the panel's fallback icon cannot be read: " + bytes.error());
        } else if (auto image = decode_image(bytes->data(), bytes->size(), FALLBACK); !image) {
            error(FALLBACK, 0, "the panel's fallback icon cannot be shown: " + image.error());
        }
    }
}

}  // namespace llyfr::book
