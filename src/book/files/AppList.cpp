/*
 * Turns the XML of an app list into plain entries, going on past small faults and noting them.
 * parse builds the document and hands it to read, which checks the root, takes the timestamp and
 * then copies the texts of each app into an AppEntry. A wrong root or malformed text fails the
 * whole read; a bad timestamp or too many apps only adds a note.
 */
#include "book/files/AppList.hpp"

#include <limits>

namespace llyfr::book {

std::string_view trim_space(std::string_view s) {
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// Digits only: a sign, a fraction or an inner space gives nothing, as does a blank text.
std::optional<uint64_t> AppList::whole_number(std::string_view text) {
    text = trim_space(text);
    if (text.empty()) return std::nullopt;
    uint64_t n = 0;
    constexpr uint64_t MAX = std::numeric_limits<uint64_t>::max();
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const uint64_t d = static_cast<uint64_t>(c - '0');
        // Tested before multiplying, since unsigned overflow would wrap silently. With n at
        // 1844674407370955161 a last digit 5 gives exactly MAX and passes; for 6 the bound drops
        // to 1844674407370955160 and the text is refused.
        if (n > (MAX - d) / 10) return std::nullopt;
        n = n * 10 + d;
    }
    return n;
}

AppList AppList::empty() {
    AppList list;
    list.xml = XmlDocument::parse("<apps/>", "").value_or({});
    return list;
}

Result<AppList> AppList::read(const XmlDocument& doc) {
    XmlNode root = doc.root();
    if (!root || root.name() != ROOT)
        return Result<AppList>::failure(root.where() + ": the root is <" + root.name() + ">, not <apps>");
    AppList list;
    list.xml = doc;
    if (XmlNode t = root.descendant("timestamp")) {
        if (auto n = whole_number(t.text()))
            list.timestamp = *n;
        else
            list.notes.push_back({t.source_name(), t.line(),
                                  "the timestamp is not a whole number of at most 20 digits; it counts 0"});
    } else {
        list.notes.push_back({root.source_name(), root.line(), "the list has no timestamp; it counts 0"});
    }
    // One more than kept tells that some were left out, without walking the rest.
    std::vector<XmlNode> apps = root.descendants("app", MAX_APPS + 1);
    if (apps.size() > MAX_APPS) {
        // The note needs the first app left out, at index MAX_APPS, so it is written before the
        // resize removes it.
        list.notes.push_back({apps[MAX_APPS].source_name(), apps[MAX_APPS].line(),
                              "more than " + std::to_string(MAX_APPS) + " apps; the rest are left out"});
        apps.resize(MAX_APPS);
    }
    list.apps.reserve(apps.size());
    for (const XmlNode& a : apps) {
        AppEntry e;
        // trim_space returns only a view, so the text is copied within the same expression.
        auto value = [&](const char* name) { return std::string(trim_space(a.child(name).text())); };
        e.app_name = value("app_name");
        e.app_slug = value("app_slug");
        e.app_img = value("app_img");
        e.app_img144 = value("app_img144");
        e.app_ios = value("app_ios");
        e.app_android = value("app_android");
        e.where = a.where();
        e.line = a.line();
        list.apps.push_back(std::move(e));
    }
    return list;
}

Result<AppList> AppList::parse(std::string_view text, const std::string& source_name) {
    auto doc = XmlDocument::parse(text, source_name);
    if (!doc) return Result<AppList>::failure(doc.error().where());
    return read(*doc);
}

}  // namespace llyfr::book
