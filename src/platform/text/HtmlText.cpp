/*
 * Turns the small HTML subset into styled runs and writes runs back as HTML. HtmlText::parse
 * cleans the bytes and hands them to one Parser, whose run loop gathers characters and decoded
 * entities in a buffer and flushes it when a tag is met, before that tag changes the style. Tags
 * only update counters, a stack of font states and an owed line break; style() reads the counters
 * and the stack whenever text is added. Runs grow through HtmlText::append alone, which keeps them
 * non-empty and joins equal neighbours.
 */
#include "platform/text/HtmlText.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/core/Utf8.hpp"

namespace llyfr {

namespace {

// These helpers compare ASCII values and ignore the locale, so the bytes of a multi-byte character
// count as neither space nor letter and pass through unchanged.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_alnum(char c) { return is_alpha(c) || (c >= '0' && c <= '9'); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
std::string lowered(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = lower(c);
    return r;
}

// Reads an entity at s[pos] == '&'. On success appends its text and moves pos past the ';'.
bool read_entity(std::string_view s, size_t& pos, std::string& out, std::vector<std::string>& problems) {
    // A name has ten characters at most, so a stray '&' costs only a short look ahead. Returning
    // false leaves pos and out untouched, which lets the caller keep the '&' as plain text.
    size_t end = pos + 1;
    while (end < s.size() && end - pos <= 10 && (is_alnum(s[end]) || s[end] == '#')) ++end;
    if (end >= s.size() || s[end] != ';' || end == pos + 1) return false;
    std::string name = lowered(s.substr(pos + 1, end - pos - 1));
    static constexpr std::pair<const char*, char32_t> NAMED[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}};
    for (auto& [n, cp] : NAMED)
        if (name == n) {
            utf8::append(out, cp);
            pos = end + 1;
            return true;
        }
    // The numeric form: "&#65;" leaves the digits "65" in base 10, "&#x41;" leaves "41" in base
    // 16. The name is already in lower case, so "&#X41;" works too.
    if (name[0] != '#' || name.size() < 2) return false;
    bool hex = name[1] == 'x';
    std::string_view digits = std::string_view(name).substr(hex ? 2 : 1);
    // Eight digits fit a uint32_t in either base (99999999 or FFFFFFFF), so the conversion below
    // cannot overflow.
    if (digits.empty() || digits.size() > 8) return false;
    uint32_t v = 0;
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, hex ? 16 : 10);
    // from_chars stops at the first character it cannot use: "12ab" in base 10 reads as 12 and is
    // refused only because p did not reach the end.
    if (ec != std::errc() || p != digits.data() + digits.size()) return false;
    char32_t cp = v;
    // Tab and line break are the only control characters kept, and a carriage return becomes a
    // line break. A number that is no usable character still counts as a read entity: it gives the
    // replacement character and a problem.
    if (v == 9)
        cp = '\t';
    else if (v == 10 || v == 13)
        cp = '\n';
    else if (v < 0x20 || v == 0x7F || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
        problems.push_back("character reference &" + name + "; is not a character");
        cp = utf8::REPLACEMENT;
    }
    utf8::append(out, cp);
    pos = end + 1;
    return true;
}

// Text with entities decoded (attribute values).
std::string decode_entities(std::string_view s, std::vector<std::string>& problems) {
    std::string out;
    for (size_t pos = 0; pos < s.size();) {
        // An '&' that starts no readable entity is copied as it stands and, unlike in running
        // text, is not reported.
        if (s[pos] == '&' && read_entity(s, pos, out, problems)) continue;
        out += s[pos++];
    }
    return out;
}

struct Tag {
    std::string name;  // lower case
    bool closing = false;
    std::vector<std::pair<std::string, std::string>> attrs;  // names in lower case
};

// `body` is what lies between '<' and '>'.
Tag read_tag(std::string_view body, std::vector<std::string>& problems) {
    Tag t;
    size_t i = 0;
    if (i < body.size() && body[i] == '/') {
        t.closing = true;
        ++i;
    }
    size_t n0 = i;
    while (i < body.size() && is_alnum(body[i])) ++i;
    t.name = lowered(body.substr(n0, i - n0));
    // Each round skips spaces and slashes, then reads a name and an optional value. "font
    // size='12' bold" gives size with "12" and bold with an empty value; the slash of "br/" is
    // skipped and gives no attribute.
    while (i < body.size()) {
        while (i < body.size() && (is_space(body[i]) || body[i] == '/')) ++i;
        size_t a0 = i;
        while (i < body.size() && !is_space(body[i]) && body[i] != '=' && body[i] != '/') ++i;
        // No name means the end of the body or a stray '='. Without this exit i would stay where
        // it is and the loop would not end.
        if (i == a0) break;
        std::string name = lowered(body.substr(a0, i - a0));
        while (i < body.size() && is_space(body[i])) ++i;
        std::string value;
        if (i < body.size() && body[i] == '=') {
            ++i;
            while (i < body.size() && is_space(body[i])) ++i;
            if (i < body.size() && (body[i] == '"' || body[i] == '\'')) {
                char q = body[i++];
                size_t v0 = i;
                while (i < body.size() && body[i] != q) ++i;
                value = decode_entities(body.substr(v0, i - v0), problems);
                if (i < body.size()) ++i;
            } else {
                size_t v0 = i;
                while (i < body.size() && !is_space(body[i])) ++i;
                value = decode_entities(body.substr(v0, i - v0), problems);
            }
        }
        t.attrs.emplace_back(std::move(name), std::move(value));
    }
    return t;
}

// A face as the font library gets it: valid UTF-8 on one line (a face is a name, and what the
// runs write must read back as the same name).
std::string face_name(std::string_view value) {
    std::string face = utf8::clean(value);
    for (char& c : face)
        if (c == '\n' || c == '\t') c = ' ';
    return face;
}

// Takes three or six hex digits after "#" or "0x"; a bare "FF0000" is refused.
std::optional<Color> parse_color(std::string_view v) {
    if (v.size() > 1 && v[0] == '#')
        v.remove_prefix(1);
    else if (v.size() > 2 && v[0] == '0' && lower(v[1]) == 'x')
        v.remove_prefix(2);
    else
        return std::nullopt;
    if (v.size() != 6 && v.size() != 3) return std::nullopt;
    uint32_t x = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), x, 16);
    if (ec != std::errc() || p != v.data() + v.size()) return std::nullopt;
    // Doubles each digit of the short form: #1AF gives 0x110000, 0xAA00 and 0xFF, together
    // 0x11AAFF.
    if (v.size() == 3) x = ((x >> 8) & 0xF) * 0x110000 + ((x >> 4) & 0xF) * 0x1100 + (x & 0xF) * 0x11;
    return Color::rgb(x);
}

// The state of one parse. _s is only a view, so the text behind it must outlive the Parser, and
// run() moves the result out, so a Parser is good for one run.
class Parser {
public:
    // The largest font size, or change of size, that the markup may give (pixels).
    static constexpr double MAX_SIZE = 10000;

    explicit Parser(std::string_view html) : _s(html) {}

    HtmlParse run() {
        size_t pos = 0;
        std::string text;
        // Text takes the style in force at this moment, so flush must come before a tag is
        // applied, and once more after the loop for the text behind the last tag.
        auto flush = [&] {
            if (!text.empty()) emit(text);
            text.clear();
        };
        while (pos < _s.size()) {
            char c = _s[pos];
            if (c == '&') {
                if (!read_entity(_s, pos, text, _r.problems)) {
                    problem("unreadable entity after '&' (kept as text)");
                    text += _s[pos++];
                }
                continue;
            }
            if (c != '<') {
                text += c;
                ++pos;
                continue;
            }
            // CDATA content enters the buffer with its entities undecoded. A section or comment
            // that is never closed falls through to the end of the loop body: its '<' becomes text
            // and reading goes on at the next character.
            if (_s.compare(pos, 9, "<![CDATA[") == 0) {
                size_t end = _s.find("]]>", pos + 9);
                if (end != std::string_view::npos) {
                    text.append(_s.substr(pos + 9, end - pos - 9));
                    pos = end + 3;
                    continue;
                }
            } else if (_s.compare(pos, 4, "<!--") == 0) {
                size_t end = _s.find("-->", pos + 4);
                if (end != std::string_view::npos) {
                    pos = end + 3;
                    continue;
                }
            } else if (pos + 1 < _s.size() && (is_alpha(_s[pos + 1]) || _s[pos + 1] == '/' ||
                                               _s[pos + 1] == '!' || _s[pos + 1] == '?')) {
                size_t end = tag_end(pos + 1);
                if (end != std::string_view::npos) {
                    flush();
                    std::string_view body = _s.substr(pos + 1, end - pos - 1);
                    pos = end + 1;
                    // body has at least one character, since a letter, '/', '!' or '?' was seen
                    // right after the '<'.
                    if (body[0] == '!' || body[0] == '?') {
                        problem("declaration <" + std::string(body.substr(0, 12)) + "> removed");
                        continue;
                    }
                    tag(read_tag(body, _r.problems));
                    continue;
                }
            }
            problem("'<' that starts no tag (kept as text)");
            text += c;
            ++pos;
        }
        flush();
        // Dedupe while keeping the order met.
        std::vector<std::string> unique;
        for (auto& p : _r.problems)
            if (std::find(unique.begin(), unique.end(), p) == unique.end()) unique.push_back(p);
        _r.problems = std::move(unique);
        return std::move(_r);
    }

private:
    // What the open font tags add up to at one level. Each entry carries the whole sum and not
    // just its own tag's attributes, so style() needs only the top entry and closing a tag is a
    // plain pop.
    struct FontState {
        std::optional<Color> color;
        std::optional<double> size;
        double size_delta = 0;
        std::string face;
    };

    void problem(std::string p) { _r.problems.push_back(std::move(p)); }

    // The '>' that ends a tag opened just before `from`; npos when another '<' or the end of
    // the text comes first (quoted attribute values may hold either).
    size_t tag_end(size_t from) const {
        // In <font face="a>b"> the first '>' lies inside the quotes and the second ends the tag. A
        // quote that is never closed hides every later '>', so the result is npos and the caller
        // keeps the '<' as text.
        char quote = 0;
        for (size_t i = from; i < _s.size(); ++i) {
            char c = _s[i];
            if (quote) {
                if (c == quote) quote = 0;
                continue;
            }
            if (c == '"' || c == '\'') {
                // A quote only opens a value right after '='.
                size_t j = i;
                while (j > from && is_space(_s[j - 1])) --j;
                if (j > from && _s[j - 1] == '=') quote = c;
                continue;
            }
            if (c == '>') return i;
            if (c == '<') return std::string_view::npos;
        }
        return std::string_view::npos;
    }

    // Brings the current state into the form by which runs are compared. An absolute size leaves
    // the change at 0, so that equal states give equal styles and their texts join into one run.
    TextStyle style() const {
        TextStyle st;
        st.bold = _bold > 0;
        st.italic = _italic > 0;
        st.underline = _underline > 0;
        if (!_fonts.empty()) {
            const FontState& f = _fonts.back();
            st.color = f.color;
            st.size = f.size;
            st.size_delta = f.size ? 0 : f.size_delta;
            st.face = f.face;
        }
        return st;
    }

    // Pays the line break that a closing paragraph left owing, but only now that something follows
    // it: "<p>a</p>b" gives "a\nb", while "<p>a</p>" alone gives "a".
    void emit(std::string_view text) {
        if (_break_owed) {
            _break_owed = false;
            put("\n");
        }
        put(text);
    }
    // text must not be empty, because its last character is read. The flush in run() checks for
    // that, and the other callers pass a line break.
    void put(std::string_view text) {
        HtmlText::append(_r.runs, text, style());
        _empty = false;
        _ends_in_break = text.back() == '\n';
    }

    // A depth instead of a stack lets tags overlap: in <b>1<i>2</b>3</i> the 3 is italic but not
    // bold. The depth must not fall below zero, or the next opening tag would only bring it back
    // to zero and have no effect.
    void count(int& depth, const Tag& t) {
        if (!t.closing)
            ++depth;
        else if (depth > 0)
            --depth;
        else
            problem("</" + t.name + "> without <" + t.name + ">");
    }

    void tag(const Tag& t) {
        if (t.name == "b")
            count(_bold, t);
        else if (t.name == "i")
            count(_italic, t);
        else if (t.name == "u")
            count(_underline, t);
        else if (t.name == "br")
            emit("\n");
        else if (t.name == "p") {
            if (t.closing) {
                _break_owed = true;
                return;
            }
            // Breaks the line unless the text is empty or already at the start of a line. An owed
            // break is written here once and cleared, so "<p>a</p><p>b</p>" gives "a\nb". An empty
            // paragraph between the two keeps its line and gives "a\n\nb".
            if (_break_owed || (!_empty && !_ends_in_break)) put("\n");
            _break_owed = false;
        } else if (t.name == "font") {
            if (t.closing) {
                if (_fonts.empty())
                    problem("</font> without <font>");
                else
                    _fonts.pop_back();
                return;
            }
            font(t);
        } else {
            problem("unknown tag <" + (t.closing ? "/" + t.name : t.name) + "> removed");
        }
    }

    void font(const Tag& t) {
        // Starts from the enclosing tag's state, so attributes that this tag leaves out or gives
        // wrongly are inherited.
        FontState f = _fonts.empty() ? FontState{} : _fonts.back();
        for (auto& [name, value] : t.attrs) {
            if (name == "color") {
                if (auto c = parse_color(value))
                    f.color = c;
                else
                    problem("font color \"" + value + "\" is not #RRGGBB");
            } else if (name == "size") {
                std::string_view v = value;
                // The sign is what makes a size relative. It is taken off by hand because
                // from_chars accepts no leading '+'.
                bool relative = !v.empty() && (v[0] == '+' || v[0] == '-');
                bool negative = !v.empty() && v[0] == '-';
                if (relative) v.remove_prefix(1);
                double d = 0;
                auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
                // One sign at most: "--5" is no number, and must not read as +5.
                if (v.empty() || v[0] == '-' || v[0] == '+' || ec != std::errc() ||
                    p != v.data() + v.size() || !std::isfinite(d) || d > MAX_SIZE) {
                    problem("font size \"" + value + "\" is not a number");
                    continue;
                }
                if (negative) d = -d;
                // Sizes that add up stay within what the markup can say again: a size in
                // pixels from 0 to MAX_SIZE, a change of at most MAX_SIZE either way.
                if (!relative) {
                    // An absolute size drops the changes gathered so far, and later relative sizes
                    // then add to it: 20 followed by "+4" gives 24. With no absolute size around
                    // them, "+3" and "+4" add up to a change of 7.
                    f.size = d;
                    f.size_delta = 0;
                } else if (f.size)
                    f.size = std::clamp(*f.size + d, 0.0, MAX_SIZE);
                else
                    f.size_delta = std::clamp(f.size_delta + d, -MAX_SIZE, MAX_SIZE);
            } else if (name == "face") {
                if (!value.empty() && value.size() <= 200)
                    f.face = face_name(value);
                else
                    problem("font face \"" + value.substr(0, 40) + "\" not usable");
            } else {
                // Attributes of other dialects (letterspacing, kerning) change nothing we draw.
            }
        }
        // Pushed even when no attribute could be used, so that the matching closing tag removes
        // this entry and not the one around it.
        _fonts.push_back(std::move(f));
    }

    std::string_view _s;
    HtmlParse _r;
    int _bold = 0, _italic = 0, _underline = 0;
    std::vector<FontState> _fonts;
    bool _break_owed = false;
    bool _empty = true;
    bool _ends_in_break = false;
};

// With attr set the result must fit between double quotes, so a quote is escaped, and a line break
// turns into a space. In text a line break becomes <br>, which parse reads back as one "\n".
std::string escaped(std::string_view s, bool attr) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += attr ? "&quot;" : "\"";
                break;
            case '\n':
                out += attr ? " " : "<br>";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The shortest form that reads back as the same number.
std::string number(double v) {
    // The shortest form of a double fits in 32 bytes. to_chars ignores the locale, so the decimal
    // sign is a point, as the from_chars in font() expects.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

}  // namespace

HtmlParse HtmlText::parse(std::string_view html) {
    // The Parser only views its input, so the cleaned copy needs a name and must live until run()
    // has returned.
    std::string clean = utf8::clean(html);
    return Parser(clean).run();
}

void HtmlText::append(std::vector<TextRun>& runs, std::string_view text, const TextStyle& style) {
    if (text.empty()) return;
    // Joining here is what keeps neighbouring runs different in style: "ab" and then "c" in the
    // same style become the single run "abc".
    if (!runs.empty() && runs.back().style == style)
        runs.back().text.append(text);
    else
        runs.push_back({std::string(text), style});
}

std::string HtmlText::plain(const std::vector<TextRun>& runs) {
    std::string out;
    for (auto& r : runs) out += r.text;
    return out;
}

// Each run gets a complete set of tags of its own, closed in reverse order. No font tag is
// therefore nested in another, and a relative size refers to the field's own size. A bold "a"
// followed by a plain "b\n" gives <b>a</b>b<br>.
std::string HtmlText::write(const std::vector<TextRun>& runs) {
    std::string out;
    for (auto& r : runs) {
        const TextStyle& s = r.style;
        bool font = s.color || s.size || s.size_delta != 0 || !s.face.empty();
        if (font) {
            out += "<font";
            if (s.color) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "#%06X", s.color->to_rgb());
                out += std::string(" color=\"") + buf + "\"";
            }
            // A positive change needs its "+", or it would read back as an absolute size; number()
            // already writes the minus of a negative one.
            if (s.size)
                out += " size=\"" + number(*s.size) + "\"";
            else if (s.size_delta != 0)
                out += " size=\"" + std::string(s.size_delta > 0 ? "+" : "") + number(s.size_delta) + "\"";
            if (!s.face.empty()) out += " face=\"" + escaped(s.face, true) + "\"";
            out += ">";
        }
        if (s.bold) out += "<b>";
        if (s.italic) out += "<i>";
        if (s.underline) out += "<u>";
        out += escaped(r.text, false);
        if (s.underline) out += "</u>";
        if (s.italic) out += "</i>";
        if (s.bold) out += "</b>";
        if (font) out += "</font>";
    }
    return out;
}

}  // namespace llyfr
