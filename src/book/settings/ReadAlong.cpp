/*
 * Turns the read-along elements of the configuration file into options and a list of warnings, and
 * tells listeners when a menu opens or closes. The reader hands the first element of each name to
 * a helper, and both helpers fill one shared result. Bad input does not stop the reading: a bad
 * switch is off, while a bad highlight value costs the whole element.
 */
#include "book/settings/ReadAlong.hpp"

#include <cctype>
#include <charconv>
#include <cmath>

namespace llyfr::book {

namespace {

std::string quote(const std::string& s) { return "\"" + s + "\""; }

// A plain decimal number (no sign other than a leading minus, no exponent words).
std::optional<double> parse_number(const std::string& text) {
    double v = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    auto [p, ec] = std::from_chars(b, e, v);
    // from_chars stops at the first character it cannot use, so p must reach the end: "6px" parses
    // as 6 but leaves "px" and is refused. Empty text gives an error code, and the finite check
    // turns away "inf" and "nan".
    if (ec != std::errc() || p != e || !std::isfinite(v)) return std::nullopt;
    return v;
}

void read_switches(const XmlNode& el, ReadAlongReading& out) {
    for (auto& [name, value] : el.attributes()) {
        bool* target = name == "word_tap"     ? &out.options.word_tap
                       : name == "read_to_me" ? &out.options.read_to_me
                       : name == "duck"       ? &out.options.duck
                                              : nullptr;
        if (!target) {
            out.warnings.push_back(
                {el.line(), "read_along: unknown attribute " + name + "; it does nothing"});
            continue;
        }
        *target = value == "yes";
        // The switch is already off by now, so "Yes" or "true" leaves it off with a warning; "no"
        // does so silently.
        if (value != "yes" && value != "no")
            out.warnings.push_back({el.line(), "read_along: " + name + "=" + quote(value) +
                                                   " reads as off; write \"yes\" or \"no\""});
    }
}

void read_highlight(const XmlNode& el, ReadAlongReading& out) {
    // Starts from the struct's defaults, so an attribute left out keeps its own: a colour alone
    // still gives alpha 0.3 and radius 0.
    HighlightLook look;
    std::vector<std::string> bad;
    for (auto& [name, value] : el.attributes()) {
        if (name == "colour") {
            if (auto c = parse_colour(value))
                look.colour = *c;
            else
                bad.push_back("colour " + quote(value) + " is not #RRGGBB");
        } else if (name == "alpha") {
            auto a = parse_number(value);
            if (a && *a >= 0 && *a <= 1)
                look.alpha = *a;
            else
                bad.push_back("alpha " + quote(value) + " is not a number from 0 to 1");
        } else if (name == "style") {
            if (value == "box")
                look.style = HighlightLook::Style::Box;
            else if (value == "underline")
                look.style = HighlightLook::Style::Underline;
            else
                bad.push_back("style " + quote(value) + " is neither \"box\" nor \"underline\"");
        } else if (name == "radius") {
            auto r = parse_number(value);
            if (r && *r >= 0 && *r <= HighlightLook::MAX_RADIUS)
                look.radius = *r;
            else
                bad.push_back("radius " + quote(value) + " is not a number of pixels from 0 to 100");
        } else {
            bad.push_back("unknown attribute " + name);
        }
    }
    // All or nothing: with alpha="2" and radius="6" the radius is read, yet `look` is dropped and
    // `highlight` stays empty. An element with no attributes has nothing bad, so it sets the
    // defaults.
    if (bad.empty()) {
        out.options.highlight = look;
        return;
    }
    std::string message = "highlight: ";
    for (size_t i = 0; i < bad.size(); ++i) message += (i ? "; " : "") + bad[i];
    out.warnings.push_back({el.line(), message + "; the plain marks are used"});
}

}  // namespace

std::optional<uint32_t> parse_colour(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    uint32_t v = 0;
    for (size_t i = 1; i < 7; ++i) {
        const char c = text[i];
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        // Each digit moves the earlier ones up four bits: for "#FFC107" v runs 15, 255, 4092,
        // 65473, 1047568, 16761095, which is 0xFFC107. Six digits fill at most 24 bits, so v
        // cannot overflow.
        v = v * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c))
                                               ? c - '0'
                                               : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    }
    return v;
}

ReadAlongReading read_read_along(const XmlDocument& settings) {
    ReadAlongReading out;
    // Warnings come out in this order, whatever the order of the elements in the file.
    for (const char* name : {"read_along", "highlight"}) {
        auto found = settings.root().children(name);
        if (found.empty()) continue;
        if (std::string(name) == "read_along")
            read_switches(found[0], out);
        else
            read_highlight(found[0], out);
        for (size_t i = 1; i < found.size(); ++i)
            out.warnings.push_back(
                {found[i].line(), std::string(name) + " given again; only the first counts"});
    }
    return out;
}

void ReadAlong::set_menu_open(bool open) {
    // Setting the same state again raises no event. The field changes before the event goes out,
    // so a listener that asks menu_open() gets the new state.
    if (open == _menu_open) return;
    _menu_open = open;
    dispatch_event(Event(MENU_CHANGE));
}

}  // namespace llyfr::book
