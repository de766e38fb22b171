/*
 * Looks first at the settings to see whether a visible toolbar button opens the screen, and only
 * then makes a clip of it from the library and walks its parts by dotted path. That walk also
 * tells whether the clip has the optional "read to me" switch, which decides whether the switch's
 * label is a wanted language key. Each language file that can be read and parsed is then searched
 * for repeated keys, and for missing ones when the screen is in use. Findings share one vector:
 * errors for the library, warnings for the language files.
 */
#include "book/check/SettingsChecks.hpp"

#include <map>

#include "platform/bundle/SymbolFactory.hpp"
#include "platform/display/Clip.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/text/HtmlText.hpp"
#include "platform/text/TextField.hpp"

namespace llyfr::book {

namespace {

const char* const SCREEN = "AboutScreen";
const char* const REACHES = " (the settings screen reaches it)";
const char* const LOCKED = "; the settings screen stays locked";

// The keys the screen and the gate read; "read to me" only when the screen has its switch.
const char* const KEYS[] = {
    "settings_title", "about_title",    "about_heading", "about_txt",     "lang_lbl",     "voiceover_lbl",
    "highlight_lbl",  "reset_lbl",      "on_btn",        "off_btn",       "reset_btn",    "created_by_txt",
    "support_txt",    "other_apps_txt", "itunes_txt",    "warning_title", "warning_text", "yes_btn",
    "no_btn",         "gate_title",     "gate_msg"};

// One matching button is enough. Only the exact value "yes" counts as visible; a button marked
// "true" does not turn the screen's checks on.
bool screen_configured(const XmlDocument& settings) {
    for (auto& button : settings.root().child("menu_buttons").children("button"))
        if (button.attribute("visible") == "yes" && button.attribute("submenu") == SCREEN) return true;
    return false;
}

// The parts of a fresh AboutScreen. Returns whether it has a "read to me" switch.
bool check_screen_parts(const Clip& screen, const std::string& file, std::vector<CheckMessage>& out) {
    auto error = [&](std::string m) { out.push_back({file, 0, std::move(m), false}); };
    auto named = [](const std::string& path) { return quote(std::string(SCREEN) + "." + path); };
    // A part the screen makes into a class of its own where it lies: a clip of a symbol.
    auto placed_clip = [&](const std::string& path, int frames, const std::string& tail) -> const Clip* {
        // The tests run from presence to kind to frame count and stop at the first failure, so a
        // part gets one error at most. Callers look for labels inside only when a clip comes back.
        // With `frames` 2, a clip of one frame is refused and one of three passes.
        const DisplayObject* o = screen.find(path);
        const auto* clip = dynamic_cast<const Clip*>(o);
        if (!o)
            error(quote(SCREEN) + " has no " + quote(path) + tail);
        else if (!clip || !clip->timeline())
            error(named(path) + " must be a clip drawn from a symbol" + tail);
        else if (clip->total_frames() < frames)
            error(named(path) + " has " + std::to_string(clip->total_frames()) + " frame" +
                  (clip->total_frames() == 1 ? "" : "s") + "; it needs " + std::to_string(frames) + tail);
        else
            return clip;
        return nullptr;
    };
    auto text = [&](const std::string& path) {
        const DisplayObject* o = screen.find(path);
        if (!o)
            error(quote(SCREEN) + " has no " + quote(path) + REACHES);
        else if (!dynamic_cast<const TextField*>(o))
            error(named(path) + " must be a text field");
    };

    for (const char* path :
         {"settings_title", "about_title", "lang_lbl", "voiceover_lbl", "highlight_lbl", "reset_lbl",
          "about_heading", "about_txt", "created_by_txt", "support_txt", "other_apps_txt", "itunes_txt",
          "sure_window.warning_title", "sure_window.warning_text"})
        text(path);
    // The switch is optional: its absence is no error, but once it is there it needs two frames
    // and labels like the others, and autoread_lbl too.
    const bool autoread = screen.find("autoread_btn") != nullptr;
    std::vector<std::string> switches = {"language_btn", "voiceover_btn", "highlight_btn"};
    if (autoread) {
        switches.push_back("autoread_btn");
        text("autoread_lbl");
    }
    // A switch that is missing altogether gives one error rather than three, because its two
    // labels are looked up only after it has passed.
    for (const std::string& s : switches)
        if (placed_clip(s, 2, " (a switch: frame 1 left, frame 2 right)"))
            for (const char* label : {"btn_txt_left", "btn_txt_right"}) text(s + "." + label);
    if (placed_clip("reset_btn", 2, " (the reset button: frame 2 when nothing is found)"))
        text("reset_btn.btn_txt");
    for (const char* b : {"sure_window.yes_btn", "sure_window.no_btn"})
        if (placed_clip(b, 1, REACHES)) text(std::string(b) + ".btn_txt");
    // Presence is enough here; any kind of display object will do.
    if (!screen.find("app_holder_mc")) error(quote(SCREEN) + " has no " + quote("app_holder_mc") + REACHES);

    // The gate: without a way through it the screen never enables its controls.
    if (placed_clip("settings_gate", 1, std::string(" (the grown-ups gate)") + LOCKED)) {
        for (const char* path : {"settings_gate.gate_window.gate_title", "settings_gate.gate_window.gate_msg",
                                 "settings_gate.gate_window.gate_equation"})
            text(path);
        const std::string answer = "settings_gate.gate_window.gate_answer";
        // The cast gives null both for a missing part and for one of another kind, so the path is
        // looked up again to choose the right message.
        const auto* field = dynamic_cast<const TextField*>(screen.find(answer));
        if (!screen.find(answer))
            error(quote(SCREEN) + " has no " + quote(answer) + " (the gate's answer)" + LOCKED);
        else if (!field || !field->input())
            error(named(answer) + " must be an input field (\"input\": true)" + LOCKED);
        const std::string accept = "settings_gate.gate_window.accept_btn";
        // Without this button the gate cannot be passed. A missing cancel_btn still leaves a way
        // through, which is why its message does not say the screen stays locked.
        if (!screen.find(accept)) error(quote(SCREEN) + " has no " + quote(accept) + LOCKED);
        const std::string cancel = "settings_gate.gate_window.cancel_btn";
        if (!screen.find(cancel))
            error(quote(SCREEN) + " has no " + quote(cancel) + " (the gate's way back to the book)");
    }
    return autoread;
}

// Repeated keys are looked for whether or not the screen is used; the key list and support_txt
// matter only when `screen` is true.
void check_language_file(const std::string& file, const XmlDocument& doc, bool screen, bool autoread,
                         std::vector<CheckMessage>& out) {
    auto warn = [&](int line, std::string m) { out.push_back({file, line, std::move(m), true}); };
    std::map<std::string, int> first;
    for (const XmlNode& el : doc.root().children()) {
        auto [at, fresh] = first.emplace(el.name(), el.line());
        if (!fresh)
            warn(el.line(), "the key " + quote(el.name()) + " is given twice (first at line " +
                                std::to_string(at->second) + "); the first is used");
    }
    if (!screen) return;
    std::vector<std::string> keys(std::begin(KEYS), std::end(KEYS));
    if (autoread) keys.push_back("autoread_lbl");
    // A missing key has no element to point at, so the root's line is given. An element that is
    // there but empty counts as present.
    for (const std::string& key : keys)
        if (!first.count(key))
            warn(doc.root().line(),
                 "the settings screen's key " + quote(key) + " is missing; its text is empty");
    if (XmlNode support = doc.root().child("support_txt")) {
        auto parsed = HtmlText::parse(support.text());
        if (!parsed.problems.empty())
            warn(support.line(), "support_txt: the HTML cannot be read whole (" + parsed.problems.front() +
                                     "); what cannot be read is left out");
    }
}

}  // namespace

// The library comes first because `autoread` feeds the key list of both languages. If the library
// was not read or lacks the symbol, it stays false and autoread_lbl is not asked for.
void check_settings_screen(const BookFiles& book, const XmlDocument& settings, const CheckedLibrary& library,
                           std::vector<CheckMessage>& out) {
    const bool screen = screen_configured(settings);
    bool autoread = false;
    if (screen && library.read) {
        // A library without the symbol is reported with the toolbar's buttons.
        auto it = library.exports.find(SCREEN);
        // The name can be listed with a null symbol, so both are tested before a clip is made.
        if (it != library.exports.end() && it->second)
            autoread = check_screen_parts(*it->second->create_clip(), library.file, out);
    }
    for (const char* lang : {"cy", "en"}) {
        const std::string file = std::string("xml/language_") + lang + ".xml";
        auto bytes = book.read(file);
        if (!bytes) continue;
        // The view points into `bytes`, which is declared before `doc` and so outlives it in each
        // round of the loop.
        auto doc = XmlDocument::parse(
            std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), file);
        if (!doc) continue;
        check_language_file(file, *doc, screen, autoread, out);
    }
}

}  // namespace llyfr::book
