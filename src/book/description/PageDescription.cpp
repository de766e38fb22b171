/*
 * Turns a page's settings XML into typed entries and a list of problems. PageDescription::read
 * hands the root element to Reader, which walks the sections, splits the attribute values with the
 * small parsers at the top and stores the results straight in the description. A bad value is
 * noted as a problem and reading goes on, usually with that value left out, so one mistake does
 * not cost the rest of the page. Errors can be logged at the end, while warnings are only kept in
 * the list.
 */
#include "book/description/PageDescription.hpp"

#include <algorithm>
#include <cctype>
#include <set>

#include "book/text/HighlightStamps.hpp"
#include "platform/log/Log.hpp"

namespace llyfr::book {

// [SECTION] values

std::vector<std::string> split_text(std::string_view text, char sep) {
    // The result has at least one field, which is why callers may use f[0] without a check. Empty
    // fields are kept: "a::b" gives "a", "" and "b", "a:" gives "a" and "", and an empty text
    // gives one empty field.
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(sep, start);
        if (at == std::string_view::npos) {
            out.emplace_back(text.substr(start));
            return out;
        }
        out.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

namespace {

// The text in double quotes, for messages. (Built by appending: GCC 12 misreads
// "\"" + std::string as an overlapping copy.)
std::string quote(std::string_view s) {
    std::string r;
    r.reserve(s.size() + 2);
    r += '"';
    r += s;
    r += '"';
    return r;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast matters, since std::tolower is undefined for a negative char other than EOF.
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct Decimal {
    long long whole = 0;
    bool fraction = false;  // a non-zero digit after the point
};

// Accepts an optional sign, digits and one optional point, with blanks around them. "5." and ".5"
// are numbers, while ".", "5px" and an empty text are not. The digits after the point are not
// kept; only whether one of them is not zero.
std::optional<Decimal> read_decimal(std::string_view text) {
    std::string_view s = trim(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    Decimal d;
    size_t digits = 0;
    while (!s.empty() && std::isdigit(static_cast<unsigned char>(s.front()))) {
        d.whole = d.whole * 10 + (s.front() - '0');
        // Stopping at this bound keeps the next multiplication by ten well inside long long,
        // however many digits follow.
        if (d.whole > 1'000'000'000'000LL) return std::nullopt;
        s.remove_prefix(1);
        ++digits;
    }
    if (!s.empty() && s.front() == '.') {
        s.remove_prefix(1);
        while (!s.empty() && std::isdigit(static_cast<unsigned char>(s.front()))) {
            d.fraction = d.fraction || s.front() != '0';
            s.remove_prefix(1);
            ++digits;
        }
    }
    // Text left over after the number makes the whole value invalid, so "12 3" is refused and not
    // read as 12.
    if (digits == 0 || !s.empty()) return std::nullopt;
    // The sign is lost when the whole part is 0: "-0.5" becomes 0 with fraction set.
    if (negative) d.whole = -d.whole;
    return d;
}

// "text1", "text2", ...
bool is_block_name(std::string_view s) {
    // Numbering starts at 1 and has no leading zeros: "text1" and "text10" pass, while "text",
    // "text0" and "text01" do not.
    if (s.size() < 5 || s.substr(0, 4) != "text" || s[4] == '0') return false;
    return std::all_of(s.begin() + 4, s.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

std::optional<int> whole_number(std::string_view text) {
    // Cuts towards zero instead of refusing a fraction: "2.9" gives 2 and "-2.9" gives -2. Callers
    // that care must ask has_fraction as well. Values that do not fit an int count as no number.
    auto d = read_decimal(text);
    if (!d || d->whole > INT32_MAX || d->whole < INT32_MIN) return std::nullopt;
    return static_cast<int>(d->whole);
}

bool has_fraction(std::string_view text) {
    // False for "2.0" and also for text that is no number at all, so it cannot serve as a validity
    // test.
    auto d = read_decimal(text);
    return d && d->fraction;
}

std::string step_name(int step) { return "swipe" + std::to_string(step); }
// Steps count from 0 but blocks from 1: step 0 is "swipe0" and "text1", step 3 is "swipe3" and
// "text4".
std::string block_name(int step) { return "text" + std::to_string(step + 1); }

std::optional<int> step_of_name(std::string_view name) {
    // Compares with the generated names, so only an exact match counts: "swipe01" or "Swipe1"
    // gives no step.
    for (int s = 0; s < STEP_COUNT; ++s)
        if (name == step_name(s)) return s;
    return std::nullopt;
}

// Trigger verbs ignore case, unlike the onEvent verbs, which read_on_event compares exactly.
bool TimedEvent::is_goto_and_play() const { return lower(type) == "gotoandplay"; }
bool TimedEvent::is_goto_and_stop() const { return lower(type) == "gotoandstop"; }

// The match is exact, so "Basic" is Unknown.
ButtonKind button_kind(std::string_view type) {
    if (type == "basic") return ButtonKind::Basic;
    if (type == "movieclip") return ButtonKind::Movieclip;
    if (type == "animOnClick") return ButtonKind::AnimOnClick;
    return ButtonKind::Unknown;
}

// Fails only when a known verb lacks a field it needs. An unknown verb or an empty text still
// succeeds, with the verb kept and the kind left at its default; read_button decides whether that
// deserves a message.
Result<ButtonActionSpec> ButtonActionSpec::parse(std::string_view text) {
    auto say = [](std::string m) { return Result<ButtonActionSpec>::failure(std::move(m)); };
    auto f = split_text(text, ':');
    ButtonActionSpec a;
    a.verb = f[0];
    // A field counts as given only when it is not empty, so "play_anim:cat::20" sets stop_at and
    // leaves from unset.
    auto given = [&](size_t i) { return i < f.size() && !f[i].empty(); };
    if (a.verb == "change_page") {
        if (!given(1) || !given(2)) return say(quote(text) + " needs change_page:page path:transition");
        a.kind = ChangePage;
        a.path = f[1];
        a.transition = f[2];
    } else if (a.verb == "play_anim") {
        if (!given(1)) return say(quote(text) + " needs play_anim:object path[:frame[:frame]]");
        a.kind = PlayAnim;
        a.path = f[1];
        if (given(2)) a.from = FrameRef::parse(f[2]);
        if (given(3)) a.stop_at = FrameRef::parse(f[3]);
    } else if (a.verb == "play_sound") {
        if (!given(1)) return say(quote(text) + " needs play_sound:object path");
        a.kind = PlaySound;
        a.path = f[1];
    }
    return a;
}

Result<ButtonCondition> ButtonCondition::parse(std::string_view text) {
    ButtonCondition c;
    // No condition is a normal case, not a failure: the default condition is returned.
    if (text.empty()) return c;
    auto f = split_text(text, ':');
    if (f[0] != "tl_check")
        return Result<ButtonCondition>::failure("unknown condition \"" + f[0] + "\"; the action never runs");
    // The size test comes first because "tl_check:cat" has no third field to read. A fraction is
    // cut here too, so "3.7" checks frame 3.
    std::optional<int> frame = f.size() > 2 ? whole_number(f[2]) : std::nullopt;
    if (f.size() < 2 || f[1].empty() || !frame)
        return Result<ButtonCondition>::failure(
            quote(text) + " needs tl_check:object path:frame number; the action never runs");
    c.kind = TimelineCheck;
    c.path = f[1];
    c.frame = *frame;
    return c;
}

// Builds one line such as "page.xml:12: warning: anim stop: message". An empty attribute is left
// out, for problems that concern the element itself.
std::string DescriptionProblem::text() const {
    std::string out = file + ":" + std::to_string(line) + ": ";
    if (warning) out += "warning: ";
    out += element;
    if (!attribute.empty()) out += " " + attribute;
    return out + ": " + message;
}

// Counts errors only, so a description with nothing but warnings gives 0.
size_t PageDescription::error_count() const {
    return static_cast<size_t>(
        std::count_if(_problems.begin(), _problems.end(), [](auto& p) { return !p.warning; }));
}

// [SECTION] reading

class PageDescription::Reader {
public:
    explicit Reader(PageDescription& d) : _d(d) {}

    // Each section except videos is read once: the first one counts and a later one with the same
    // name is ignored with a warning. The order of the sections does not matter.
    void read(const XmlNode& root) {
        if (root.name() != "settings") {
            error(root, "", "the root element must be settings; nothing read");
            return;
        }
        std::set<std::string> seen;
        for (auto& el : root.children()) {
            std::string n = el.name();
            // insert reports whether the name was new, so this is true from the second element of
            // that name on.
            bool again = !seen.insert(n).second;
            if (n == "page") {
                if (again) {
                    warn(el, "", "a second page element is ignored");
                    continue;
                }
                read_page(el);
            } else if (n == "anims") {
                if (again) {
                    warn(el, "", "a second anims element is ignored");
                    continue;
                }
                for (auto& a : el.children()) {
                    if (a.name() == "anim")
                        read_anim(a);
                    else
                        warn(a, "", "unknown element in anims; ignored");
                }
            } else if (n == "buttons") {
                if (again) {
                    warn(el, "", "a second buttons element is ignored");
                    continue;
                }
                for (auto& b : el.children()) {
                    if (b.name() == "button")
                        read_button(b);
                    else
                        warn(b, "", "unknown element in buttons; ignored");
                }
            } else if (n == "texts") {
                if (again) {
                    warn(el, "", "a second texts element is ignored");
                    continue;
                }
                // Set even when the element has no children, so an empty texts section can be told
                // from an absent one. The same holds for voice_overs below.
                _d._has_texts = true;
                for (auto& t : el.children()) {
                    if (t.name() == "text")
                        read_text(t);
                    else
                        warn(t, "", "unknown element in texts; ignored");
                }
            } else if (n == "voice_overs") {
                if (again) {
                    warn(el, "", "a second voice_overs element is ignored");
                    continue;
                }
                _d._has_voice_overs = true;
                for (auto& v : el.children()) {
                    if (v.name() == "voice_over")
                        read_voice_over(v);
                    else
                        warn(v, "", "unknown element in voice_overs; ignored");
                }
            } else if (n == "videos") {
                // Adds up over repeated videos elements, where the other sections keep only the
                // first. Only the number of video children is stored.
                _d._videos += el.children("video").size();
            } else {
                warn(el, "", "unknown element; ignored");
            }
        }
    }

private:
    void add(const XmlNode& el, std::string attribute, std::string message, bool warning) {
        // Source, line and element name are copied into the problem, so its text can be built
        // later without the XML node.
        _d._problems.push_back(
            {_d._source, el.line(), el.name(), std::move(attribute), std::move(message), warning});
    }
    void error(const XmlNode& el, std::string attribute, std::string message) {
        add(el, std::move(attribute), std::move(message), false);
    }
    void warn(const XmlNode& el, std::string attribute, std::string message) {
        add(el, std::move(attribute), std::move(message), true);
    }
    void unknown_attributes(const XmlNode& el, std::initializer_list<std::string_view> known) {
        for (auto& [name, value] : el.attributes())
            if (std::find(known.begin(), known.end(), name) == known.end())
                warn(el, name, "unknown attribute; ignored");
    }
    // "off"-like values that the exact comparison does not take.
    static bool looks_negative(std::string_view v) {
        // Callers rule out the exact words that do work before they ask, so a hit means a value
        // that was probably meant to switch something off but will not.
        auto l = lower(v);
        return l == "no" || l == "off" || l == "false" || l == "0" || l == "none";
    }

    void read_page(const XmlNode& el) {
        _d._has_page = true;
        PageAttributes& p = _d._page;
        p.line = el.line();
        unknown_attributes(el,
                           {"type", "music", "music_loop", "music_volume", "swipe", "arrows", "back_page"});
        p.type = el.attribute("type");
        std::string music = el.attribute("music");
        if (!music.empty()) {
            // A list such as "a.mp3::b.mp3" keeps both names and reports the empty one between
            // them.
            for (auto& f : split_text(music, ':')) {
                if (f.empty())
                    error(el, "music", "an empty file name in the list; skipped");
                else
                    p.music.push_back(f);
            }
        }
        std::string loop = el.attribute("music_loop");
        p.music_loop = loop == "yes";
        if (!loop.empty() && !p.music_loop) {
            auto l = lower(loop);
            // "yes" is tested again in lower case to catch spellings such as "Yes", which the
            // exact comparison above has refused.
            if (l == "yes" || l == "true" || l == "loop" || l == "1")
                warn(el, "music_loop", quote(loop) + " plays the music once; only \"yes\" repeats it");
        }
        // An absent attribute leaves music_volume without a value, which is not the same as the 0
        // stored for an unreadable one.
        if (auto v = el.attribute_if("music_volume")) {
            p.music_volume = whole_number(*v);
            if (!p.music_volume) {
                // Read as no number at all: silence.
                p.music_volume = 0;
                error(el, "music_volume", quote(*v) + " is not a number; the music is silent");
            } else if (has_fraction(*v)) {
                // "0.5" is cut to 0, so a volume meant as half is silence, and the message says
                // so. This branch comes before the range test, so "1.5" gets this warning only.
                warn(el, "music_volume",
                     quote(*v) + " is read as the whole number " + std::to_string(*p.music_volume) +
                         (*p.music_volume == 0 ? " (silence)" : ""));
            } else if (*p.music_volume < 0 || *p.music_volume > 1) {
                // The number is stored as written, not limited to 0 to 1; only the message tells
                // how it is heard.
                warn(el, "music_volume",
                     quote(*v) + " is heard as " + (*p.music_volume < 0 ? "0 (silence)" : "1") +
                         "; the volume goes from 0 to 1");
            }
        }
        p.swipe = el.attribute("swipe");
        p.arrows = el.attribute("arrows");
        for (auto* attr : {"swipe", "arrows"}) {
            std::string v = el.attribute(attr);
            // "off" and "false" pass without a message, while "Off", "no" or "0" get the warning
            // because they have no effect.
            if (v != "off" && v != "false" && looks_negative(v))
                warn(el, attr, quote(v) + " has no effect; only \"off\" or \"false\" switch it off");
        }
        p.back_page = el.attribute("back_page");
    }

    std::optional<FramePageChange> page_change(const XmlNode& el, const char* attr,
                                               const std::vector<std::string>& f, const std::string& text) {
        // Expects fields like those of "change_page:20:story/3:fade_in". The first field is the
        // verb, which the callers have already checked, so the frame is f[1], the page path f[2]
        // and the transition f[3].
        if (f.size() < 4 || f[1].empty() || f[2].empty() || f[3].empty()) {
            // "change_page:page:transition" names a frame label that no clip has: nothing is
            // set at runtime either way, but the author most likely left out the frame.
            if (f.size() == 3 && f[1].find('/') != std::string::npos)
                warn(el, attr,
                     quote(f[1]) +
                         " looks like a page path where a frame belongs "
                         "(change_page:frame:page path:transition); no page change happens");
            else
                error(el, attr, quote(text) + " needs change_page:frame:page path:transition; skipped");
            return std::nullopt;
        }
        if (f.size() > 4) warn(el, attr, quote(text) + ": fields after the transition are ignored");
        // An unexpected transition is only warned about; the entry is still made and keeps the
        // word as written.
        if (!is_expected_transition(f[3])) warn(el, attr, "transition \"" + f[3] + "\" acts as \"instant\"");
        return FramePageChange{FrameRef::parse(f[1]), f[2], f[3]};
    }

    std::optional<FrameJump> jump(const XmlNode& el, const char* attr) {
        auto v = el.attribute_if(attr);
        // An absent attribute and a malformed one both give no jump, but only the malformed one is
        // reported.
        if (!v) return std::nullopt;
        auto f = split_text(*v, ':');
        if (f.size() < 2 || f[0].empty() || f[1].empty()) {
            error(el, attr, quote(*v) + " needs two frames, such as 10:20; skipped");
            return std::nullopt;
        }
        if (f.size() > 2) warn(el, attr, quote(*v) + ": only the first two frames are used");
        return FrameJump{FrameRef::parse(f[0]), FrameRef::parse(f[1])};
    }

    void read_trigger(const XmlNode& el, AnimEntry& a, const std::string& v) {
        // Colons separate the items and commas the fields.
        // "text1,500,gotoAndPlay(2):text2,0,gotoAndStop(5)" gives two events. Each item stands
        // alone, so a bad one is skipped and the others are still read.
        for (auto& item : split_text(v, ':')) {
            auto f = split_text(item, ',');
            if (f.size() < 3) {
                // Two fields with a bracket in the second, as in "text1,gotoAndPlay(2)", show that
                // the delay was left out, which allows a clearer message.
                bool no_delay = f.size() == 2 && f[1].find('(') != std::string::npos;
                error(el, "trigger",
                      quote(item) + " " + (no_delay ? "has no delay" : "needs block,delay,verb(frame)") +
                          "; skipped");
                continue;
            }
            if (f.size() > 3) warn(el, "trigger", quote(item) + ": fields after the verb are ignored");
            TimedEvent t;
            t.swipe = f[0];
            // A bad block name is reported but the item is not skipped here, so the event is still
            // stored if its other fields can be read.
            if (!is_block_name(t.swipe))
                error(el, "trigger", "block \"" + t.swipe + "\" is not text1, text2, ...; it never fires");
            // An empty delay is refused and not taken as 0, with its own message. A fraction is
            // cut without a message, so "1.5" becomes 1.
            auto time = trim(f[1]).empty() ? std::nullopt : whole_number(f[1]);
            if (!time) {
                error(el, "trigger",
                      quote(item) + " " +
                          (trim(f[1]).empty() ? std::string("has no delay")
                                              : "has the delay \"" + f[1] + "\", which is not a number") +
                          "; skipped");
                continue;
            }
            if (*time < 0) {
                error(el, "trigger", quote(item) + " has a negative delay; skipped");
                continue;
            }
            t.time = *time;
            size_t open = f[2].find('(');
            if (open == std::string::npos) {
                error(el, "trigger", quote(item) + " needs verb(frame), such as gotoAndPlay(2); skipped");
                continue;
            }
            t.type = f[2].substr(0, open);
            t.frame = f[2].substr(open + 1);
            // The closing bracket is optional: "gotoAndPlay(2" also gives frame 2. Text after it
            // stays in the string, so "2)x" becomes "2x" and fails as a number below.
            if (size_t close = t.frame.find(')'); close != std::string::npos) t.frame.erase(close, 1);
            if (!t.is_goto_and_play() && !t.is_goto_and_stop()) {
                error(el, "trigger", "unknown verb \"" + t.type + "\"; it schedules nothing");
                // The event is kept although it does nothing, with its verb and frame text but
                // without frame_number being set. Code that uses the list must therefore check the
                // verb first.
                a.trigger.push_back(std::move(t));
                continue;
            }
            auto frame = whole_number(t.frame);
            // Frames count from 1, so 0 and negative numbers are refused along with text that is
            // no number.
            if (!frame || *frame < 1) {
                error(el, "trigger",
                      "frame \"" + t.frame + "\" in \"" + item + "\" is not a frame number; skipped");
                continue;
            }
            t.frame_number = *frame;
            a.trigger.push_back(std::move(t));
        }
    }

    void read_on_event(const XmlNode& el, AnimEntry& a, const std::string& v) {
        auto f = split_text(v, ':');
        // Reads values such as "swipe1:gotoAndPlay:12". Without a valid step there is nothing to
        // attach the event to, so the whole value is dropped. Faults in the later fields only cost
        // those fields.
        auto step = step_of_name(f[0]);
        if (!step) {
            error(el, "onEvent", "step \"" + f[0] + "\" is not swipe0 to swipe3; ignored");
            return;
        }
        StepEvent e;
        e.step = *step;
        // The verb is stored as written, even when it is not one of the two known ones, and stays
        // as it was when the field is absent.
        if (f.size() > 1) e.verb = f[1];
        if (f.size() > 2 && !f[2].empty()) {
            if (auto n = whole_number(f[2]))
                e.frame = *n;
            else
                error(el, "onEvent", "frame \"" + f[2] + "\" is not a number; the clip just plays on");
        }
        if (f.size() > 3)
            warn(el, "onEvent", quote(v) + ": one step per entry; fields after the frame are ignored");
        if (e.verb != "gotoAndPlay" && e.verb != "gotoAndStop") {
            // Only a wrong use of capitals gets a warning. Other verbs, and a missing one, pass
            // without a message.
            auto l = lower(e.verb);
            if (l == "gotoandplay" || l == "gotoandstop")
                warn(el, "onEvent",
                     "verb \"" + e.verb +
                         "\" is not written exactly gotoAndPlay or gotoAndStop; the clip just plays on");
        }
        a.on_event = e;
    }

    // The entry is added whatever its attributes hold, even without an object_path. The errors go
    // to the problem list, and the entry keeps its place among the others.
    void read_anim(const XmlNode& el) {
        AnimEntry a;
        a.line = el.line();
        unknown_attributes(el, {"object_path", "auto_play", "stop", "trigger", "onEvent", "onClick", "action",
                                "gotoAndStop", "gotoAndPlay", "dorrik_bone", "dorrik_result"});
        a.object_path = el.attribute("object_path");
        if (a.object_path.empty())
            error(el, "object_path", "missing; this entry and the later anims entries are not bound");
        a.auto_play = el.attribute("auto_play");
        // Room entries of a bones page carry auto_play "false" as part of their form.
        if (a.auto_play != "no" && looks_negative(a.auto_play) && !el.attribute_if("dorrik_result"))
            warn(el, "auto_play",
                 quote(a.auto_play) + " has no effect; only \"no\" stops the clip at the start");
        a.goto_and_stop = jump(el, "gotoAndStop");
        a.goto_and_play = jump(el, "gotoAndPlay");
        if (auto v = el.attribute_if("stop")) {
            // "10:20:35" gives three stops in the order written. Repeated frames are not merged.
            for (auto& item : split_text(*v, ':')) {
                if (item.empty())
                    error(el, "stop", "an empty frame in \"" + *v + "\"; skipped");
                else
                    a.stop.push_back(FrameRef::parse(item));
            }
        }
        if (auto v = el.attribute_if("trigger")) read_trigger(el, a, *v);
        if (auto v = el.attribute_if("onEvent")) read_on_event(el, a, *v);
        // An empty onClick counts as none and gets no message.
        if (auto v = el.attribute_if("onClick"); v && !v->empty()) {
            auto f = split_text(*v, ':');
            // "play" and "change_lang" must be the whole value, so "play:5" ends up as unknown.
            // Only change_page is recognised by its first field, because it carries others.
            if (*v == "play")
                a.on_click = ClickKind::Play;
            else if (*v == "change_lang")
                a.on_click = ClickKind::ChangeLang;
            else if (f[0] == "change_page") {
                a.click_change_page = page_change(el, "onClick", f, *v);
                // Set only when the page change could be read, so ClickKind::ChangePage comes with
                // a filled click_change_page.
                if (a.click_change_page) a.on_click = ClickKind::ChangePage;
            } else {
                error(el, "onClick", "unknown value \"" + *v + "\"; it does nothing");
            }
        }
        if (auto v = el.attribute_if("action"); v && !v->empty()) {
            auto f = split_text(*v, ':');
            // Shares the format and messages of the onClick page change. On a malformed value
            // action holds nothing.
            if (f[0] == "change_page")
                a.action = page_change(el, "action", f, *v);
            else
                error(el, "action", "unknown verb \"" + f[0] + "\"; ignored");
        }
        if (auto v = el.attribute_if("dorrik_bone")) {
            if (v->empty())
                error(el, "dorrik_bone", "empty path; ignored");
            else
                a.dorrik_bone = *v;
        }
        if (auto v = el.attribute_if("dorrik_result")) {
            // Records that the attribute was present even if its value is refused below, so the
            // two cases can be told apart.
            a.dorrik_result_given = true;
            auto n = whole_number(*v);
            // has_fraction is needed because whole_number would turn "3.5" into slot 3. "3.0" is
            // accepted.
            if (!n || *n < 0 || *n > 9 || has_fraction(*v))
                error(el, "dorrik_result", quote(*v) + " is not a slot 0 to 9; ignored");
            else
                a.dorrik_result = *n;
        }
        _d._anims.push_back(std::move(a));
    }

    void read_button(const XmlNode& el) {
        ButtonEntry b;
        b.line = el.line();
        unknown_attributes(el, {"object_path", "type", "action", "action_if"});
        b.object_path = el.attribute("object_path");
        b.type = el.attribute("type");
        b.kind = button_kind(b.type);
        b.action = el.attribute("action");
        b.action_if = el.attribute("action_if");
        // An Unknown button is reported but still added to the list with that kind, so whoever
        // uses the entries has to pass over it.
        if (b.kind == ButtonKind::Unknown) {
            error(el, "type",
                  "unknown button type \"" + b.type + "\" (basic, movieclip or animOnClick); button skipped");
        }
        if (b.object_path.empty()) error(el, "object_path", "missing; the button has no picture");
        // A movieclip button does nothing with its action: it is not worth a message there.
        const bool says = b.kind != ButtonKind::Movieclip;
        if (auto action = ButtonActionSpec::parse(b.action)) {
            // An empty action is allowed without a message; only a word that is not a known verb
            // is reported.
            if (says && action->kind == ButtonActionSpec::None && !b.action.empty())
                error(el, "action", "unknown verb " + quote(action->verb) + "; the button does nothing");
            // When parsing fails this is not reached, and parsed_action keeps its default value.
            b.parsed_action = std::move(*action);
        } else if (says) {
            error(el, "action", action.error());
        }
        auto condition = ButtonCondition::parse(b.action_if);
        if (!condition) error(el, "action_if", condition.error());
        // A malformed condition becomes one that never holds. Falling back to the default would
        // treat the button as if it had no condition at all.
        b.condition = condition.value_or(ButtonCondition::never());
        _d._buttons.push_back(std::move(b));
    }

    void read_text(const XmlNode& el) {
        TextEntry t;
        t.line = el.line();
        unknown_attributes(el, {"pos_y"});
        t.text = el.text();
        std::string y = el.attribute("pos_y");
        if (!y.empty()) {
            // A missing pos_y and an unreadable one both leave no position, but only the
            // unreadable one is an error. The text is stored in either case, so later blocks do
            // not move up in the list.
            t.pos_y = whole_number(y);
            if (!t.pos_y)
                error(el, "pos_y", quote(y) + " is not a number; the block stays at its default place");
        }
        _d._texts.push_back(std::move(t));
    }

    void read_voice_over(const XmlNode& el) {
        VoiceOverEntry v;
        v.line = el.line();
        unknown_attributes(el, {"object_path", "highlight_stamps"});
        v.object_path = el.attribute("object_path");
        v.highlight_stamps = el.attribute("highlight_stamps");
        // The times are worked out once here, and the raw text is kept beside them.
        v.stamp_times = stamp_array(v.highlight_stamps);
        if (v.object_path.empty()) error(el, "object_path", "missing; the block has no narration");
        // Added even without an object_path, so the following entries keep their index.
        _d._voice_overs.push_back(std::move(v));
    }

    PageDescription& _d;
};

PageDescription PageDescription::read(const XmlDocument& doc, bool log_errors) {
    PageDescription d;
    d._doc = doc;
    d._source = doc.source_name();
    // An empty document gives a description with no entries and no problems, so a zero error count
    // does not prove that a page was read.
    if (doc) Reader(d).read(doc.root());
    // Logging waits until the reading is done, so the lines come out in the order in which the
    // problems were found.
    if (log_errors)
        for (auto& p : d._problems)
            if (!p.warning) log_line(p.text());
    return d;
}

PageDescription PageDescription::parse(std::string_view xml_text, std::string source_name, bool log_errors) {
    auto doc = XmlDocument::parse(xml_text, source_name);
    if (!doc) {
        PageDescription d;
        d._source = std::move(source_name);
        // Text that is not XML gives a description whose only content is its source name and this
        // one error, placed at the line the XML parser reports. Callers get an object either way
        // and can tell the failure by error_count being 1 with has-page data missing.
        d._problems.push_back({d._source, doc.error().line, "settings", "",
                               "not well-formed XML: " + doc.error().message, false});
        if (log_errors) log_line(d._problems.back().text());
        return d;
    }
    return read(*doc, log_errors);
}

bool is_expected_transition(std::string_view t) {
    // The comparison is exact, so "Fade_In" is not expected. Only page_change asks this;
    // ButtonActionSpec::parse stores its transition without such a check.
    return t == "instant" || t == "fade_in" || t == "slide_left" || t == "slide_right" || t == "appear";
}

}  // namespace llyfr::book
