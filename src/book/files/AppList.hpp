#pragma once
// The other-apps list (xml/applist_<language>.xml), read once into plain data:
//
//   <apps>
//     <timestamp>6</timestamp>
//     <app><app_name/><app_slug/><app_img/><app_img144/><app_ios/><app_android/></app>
//     ...
//   </apps>
//
// The root must be `apps`. `timestamp` and every `app` are found anywhere under it, in
// document order; each app's six values are its children's texts with the outer white space
// taken off (a missing child is empty). A timestamp that is missing, not a whole number or
// beyond 64 bits counts 0. Past MAX_APPS entries the rest are left out. What the reader passed
// over is said in `notes`, for one log line and for llyfr-check.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.hpp"
#include "platform/xml/Xml.hpp"

namespace llyfr::book {

struct AppEntry {
    std::string app_name;
    std::string app_slug;
    std::string app_img;
    std::string app_img144;
    std::string app_ios;
    std::string app_android;
    // Where the entry starts: "file:line", and the line alone.
    std::string where;
    int line = 0;
};

// Something the reader passed over, and where.
struct AppListNote {
    std::string file;
    int line = 0;
    std::string text;
    // "file:line: text"
    std::string where() const { return file + ":" + std::to_string(line) + ": " + text; }
};

struct AppList {
    static constexpr const char* ROOT = "apps";
    static constexpr size_t MAX_APPS = 100;
    // The six children of an app, in the order the lists give them.
    static constexpr const char* FIELDS[] = {"app_name",   "app_slug", "app_img",
                                             "app_img144", "app_ios",  "app_android"};

    uint64_t timestamp = 0;
    std::vector<AppEntry> apps;
    // The document read; an empty list made in code has `<apps/>`.
    XmlDocument xml;
    // Each thing passed over (a timestamp that counts 0, the entries past MAX_APPS).
    std::vector<AppListNote> notes;

    // An empty list (no apps, timestamp 0).
    static AppList empty();
    // Fails when the root is not `apps`.
    static Result<AppList> read(const XmlDocument& doc);
    // Fails when the text is not well-formed XML ("file:line: message") or its root is not `apps`.
    static Result<AppList> parse(std::string_view text, const std::string& source_name);

    // The whole number a timestamp's text holds (outer white space ignored), if it is one that
    // fits in 64 bits.
    static std::optional<uint64_t> whole_number(std::string_view text);
};

// Outer ASCII white space taken off.
std::string_view trim_space(std::string_view s);

}  // namespace llyfr::book
