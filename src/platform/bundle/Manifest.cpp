/*
 * Reads bundle.json into a Manifest in one pass that carries on after most mistakes, so that one
 * run can report many problems. parse_manifest first rejects text that is too large, too deep or
 * not JSON, then checks the format number, and only then reads sounds, leaves, symbols and
 * exports. Values are fetched through a Reader, which records a problem under the value's JSON
 * pointer; the line numbers are looked up at the end. Leaves come before symbols because keyframes
 * look up leaf names while they are parsed.
 */
#include "platform/bundle/Manifest.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/bundle/JsonLines.hpp"
#include "platform/bundle/ManifestProblems.hpp"
#include "platform/files/PathGuard.hpp"

// The manifest's parser: bundle.json into plain data, every value checked on its own. What
// needs the whole manifest (references, cycles, sizes) is in ManifestCheck.cpp; where values
// stand in the text, in JsonLines.cpp.
//
// Index: [SECTION] the manifest's own helpers · [SECTION] reading values · [SECTION] leaves ·
// [SECTION] symbols · [SECTION] top level

namespace llyfr {

using Json = nlohmann::json;

// [SECTION] the manifest's own helpers ---------------------------------------------------------

std::string format_problem(const std::string& file, const ManifestProblem& p) {
    if (p.line > 0) return file + ":" + std::to_string(p.line) + ": " + p.message;
    return file + ": " + p.message;
}

// Lists each file once, in order of first mention, leaves before sounds. Two leaves showing the
// same picture give one entry, and names left empty by a failed read are skipped.
std::vector<std::string> Manifest::files() const {
    std::vector<std::string> out;
    std::set<std::string> seen;
    auto add = [&](const std::string& f) {
        if (!f.empty() && seen.insert(f).second) out.push_back(f);
    };
    for (auto& l : leaves)
        if (l.kind == LeafDef::Image || l.kind == LeafDef::Svg) add(l.file);
    for (auto& s : sounds) add(s.second);
    return out;
}

// Gives the curve for a tween as a function from progress to eased progress. Linear yields null,
// so callers must treat null as "no curve". Each case has its own lambda without captures, which
// can convert to a plain function pointer; one lambda capturing `e` could not.
SpanEase span_ease(Ease e) {
    switch (e) {
        case Ease::Linear:
            return nullptr;
        case Ease::QuadIn:
            return [](double t) { return ease(Ease::QuadIn, t); };
        case Ease::QuadOut:
            return [](double t) { return ease(Ease::QuadOut, t); };
        case Ease::QuadInOut:
            return [](double t) { return ease(Ease::QuadInOut, t); };
        case Ease::CubicIn:
            return [](double t) { return ease(Ease::CubicIn, t); };
        case Ease::CubicOut:
            return [](double t) { return ease(Ease::CubicOut, t); };
        case Ease::CubicInOut:
            return [](double t) { return ease(Ease::CubicInOut, t); };
        case Ease::SineIn:
            return [](double t) { return ease(Ease::SineIn, t); };
        case Ease::SineOut:
            return [](double t) { return ease(Ease::SineOut, t); };
        case Ease::SineInOut:
            return [](double t) { return ease(Ease::SineInOut, t); };
        case Ease::BackIn:
            return [](double t) { return ease(Ease::BackIn, t); };
        case Ease::BackOut:
            return [](double t) { return ease(Ease::BackOut, t); };
        case Ease::BackInOut:
            return [](double t) { return ease(Ease::BackInOut, t); };
        case Ease::BounceIn:
            return [](double t) { return ease(Ease::BounceIn, t); };
        case Ease::BounceOut:
            return [](double t) { return ease(Ease::BounceOut, t); };
        case Ease::BounceInOut:
            return [](double t) { return ease(Ease::BounceInOut, t); };
        case Ease::ElasticOut:
            return [](double t) { return ease(Ease::ElasticOut, t); };
    }
    return nullptr;
}

// [SECTION] reading values --------------------------------------------------------------------

namespace {

// The words a keyframe may use for "ease". The table is built on the first call and shared
// afterwards; adding an Ease means adding it both here and in span_ease, or the name is refused or
// the curve silently runs linear.
const std::map<std::string, Ease, std::less<>>& ease_names() {
    static const std::map<std::string, Ease, std::less<>> names = {
        {"linear", Ease::Linear},           {"quad_in", Ease::QuadIn},
        {"quad_out", Ease::QuadOut},        {"quad_in_out", Ease::QuadInOut},
        {"cubic_in", Ease::CubicIn},        {"cubic_out", Ease::CubicOut},
        {"cubic_in_out", Ease::CubicInOut}, {"sine_in", Ease::SineIn},
        {"sine_out", Ease::SineOut},        {"sine_in_out", Ease::SineInOut},
        {"back_in", Ease::BackIn},          {"back_out", Ease::BackOut},
        {"back_in_out", Ease::BackInOut},   {"bounce_in", Ease::BounceIn},
        {"bounce_out", Ease::BounceOut},    {"bounce_in_out", Ease::BounceInOut},
        {"elastic_out", Ease::ElasticOut},
    };
    return names;
}

// Typed access to the parsed JSON. The readers that take a key share one convention: an absent key
// returns nothing and reports nothing, while a value of the wrong type returns nothing and records
// a problem. Callers can therefore keep a default and go on, and must check for required keys
// themselves.
class Reader {
public:
    explicit Reader(ManifestProblems& problems) : _problems(problems) {}

    void fail(const std::string& pointer, std::string message) {
        _problems.fail(pointer, std::move(message));
    }
    // Counts keyframes over the whole manifest; false once there are too many.
    bool take_key() { return ++_keys <= ManifestLimits::MAX_KEYS; }

    // Keys that the format does not know are errors (a typo would otherwise be silent); keys
    // beginning with "_" are the author's comments.
    void only_keys(const Json& obj, const std::string& pointer, std::initializer_list<const char*> known) {
        // The caller must have made sure that `obj` is an object. The value is not looked at here,
        // so a known key with a wrong value is left to the typed readers.
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            const std::string& k = it.key();
            if (!k.empty() && k[0] == '_') continue;
            bool ok = false;
            for (const char* kn : known) ok = ok || k == kn;
            if (!ok) fail(json_pointer_append(pointer, k), "unknown key \"" + k + "\"");
        }
    }

    // The result points into the document and lives as long as it does. A key given as null is
    // present, not absent, so the typed readers report it as a wrong type.
    const Json* get(const Json& obj, const char* key) {
        auto it = obj.find(key);
        return it == obj.end() ? nullptr : &*it;
    }

    std::optional<double> number(const Json& obj, const char* key, const std::string& pointer) {
        const Json* v = get(obj, key);
        if (!v) return std::nullopt;
        // The type is tested first because get<double>() throws on a value that is not a number.
        if (!v->is_number() || !std::isfinite(v->get<double>())) {
            fail(json_pointer_append(pointer, key), std::string("\"") + key + "\" must be a number");
            return std::nullopt;
        }
        return v->get<double>();
    }

    // A whole number in [lo, hi].
    std::optional<int> whole(const Json& v, const std::string& pointer, const std::string& what, long long lo,
                             long long hi) {
        // Compares the value with its floor instead of asking for an integer type, so 3.0 passes
        // as 3 and 2.5 is refused.
        if (!v.is_number() || !std::isfinite(v.get<double>()) ||
            std::floor(v.get<double>()) != v.get<double>()) {
            fail(pointer, what + " must be a whole number");
            return std::nullopt;
        }
        double d = v.get<double>();
        // The range is checked on the double, before the cast, because converting a double that
        // does not fit an int is undefined. Callers must therefore pass bounds that fit an int
        // themselves.
        if (d < static_cast<double>(lo) || d > static_cast<double>(hi)) {
            fail(pointer, what + " must be between " + std::to_string(lo) + " and " + std::to_string(hi) +
                              ", not " + v.dump());
            return std::nullopt;
        }
        return static_cast<int>(d);
    }
    // The form for a key of an object. List entries, such as stops, have no key and use the form
    // above with a description of their own.
    std::optional<int> whole(const Json& obj, const char* key, const std::string& pointer, long long lo,
                             long long hi) {
        const Json* v = get(obj, key);
        if (!v) return std::nullopt;
        return whole(*v, json_pointer_append(pointer, key), std::string("\"") + key + "\"", lo, hi);
    }

    std::optional<bool> boolean(const Json& obj, const char* key, const std::string& pointer) {
        const Json* v = get(obj, key);
        if (!v) return std::nullopt;
        if (!v->is_boolean()) {
            fail(json_pointer_append(pointer, key), std::string("\"") + key + "\" must be true or false");
            return std::nullopt;
        }
        return v->get<bool>();
    }

    std::optional<std::string> text(const Json& obj, const char* key, const std::string& pointer) {
        const Json* v = get(obj, key);
        if (!v) return std::nullopt;
        if (!v->is_string()) {
            fail(json_pointer_append(pointer, key), std::string("\"") + key + "\" must be a text");
            return std::nullopt;
        }
        return v->get<std::string>();
    }

    // Reads a path and keeps its normalised form, which Manifest::files() then compares. A refused
    // path is reported with the reason that normalise_relative_path gives.
    std::optional<std::string> file(const Json& obj, const char* key, const std::string& pointer) {
        auto t = text(obj, key, pointer);
        if (!t) return std::nullopt;
        auto norm = normalise_relative_path(*t);
        if (!norm) {
            fail(json_pointer_append(pointer, key), norm.error());
            return std::nullopt;
        }
        return *norm;
    }

    std::optional<Color> color(const Json& obj, const char* key, const std::string& pointer) {
        auto t = text(obj, key, pointer);
        if (!t) return std::nullopt;
        const std::string& s = *t;
        // The length is tested before s[0] is read, so an empty text is simply refused. Once all
        // the digits are known to be hex, the stoul calls below cannot throw.
        bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                   std::all_of(s.begin() + 1, s.end(),
                               [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
        if (!hex) {
            fail(json_pointer_append(pointer, key),
                 std::string("\"") + key + "\" must be a colour \"#rrggbb\" or \"#rrggbbaa\"");
            return std::nullopt;
        }
        // "#ff800080" gives v = 0xff8000 and an alpha of 0x80 / 255, about 0.5; with seven
        // characters the alpha is 1.
        uint32_t v = static_cast<uint32_t>(std::stoul(s.substr(1, 6), nullptr, 16));
        double a = s.size() == 9 ? static_cast<double>(std::stoul(s.substr(7, 2), nullptr, 16)) / 255.0 : 1.0;
        return Color::rgb(v, a);
    }

    // Reads exactly `n` numbers into `out`, which must have room for them. It stops at the first
    // bad entry with one problem for the whole list, and the entries before it have been written
    // by then.
    bool numbers(const Json& v, size_t n, const std::string& pointer, const std::string& what, double* out) {
        if (!v.is_array() || v.size() != n) {
            fail(pointer, what + " must be a list of " + std::to_string(n) + " numbers");
            return false;
        }
        for (size_t i = 0; i < n; ++i) {
            if (!v[i].is_number() || !std::isfinite(v[i].get<double>())) {
                fail(pointer, what + " must be a list of " + std::to_string(n) + " numbers");
                return false;
            }
            out[i] = v[i].get<double>();
        }
        return true;
    }

private:
    // Held by reference, so the collector must outlive the reader.
    ManifestProblems& _problems;
    // Runs on across layers and symbols, which makes the limit one for the whole bundle.
    size_t _keys = 0;
};

// [SECTION] leaves ----------------------------------------------------------------------------

bool parse_path(std::string_view d, std::vector<PathCommand>& out) {
    size_t i = 0;
    auto skip = [&] {
        // Commas count as white space, so "10,20", "10 20" and "10 , 20" read the same.
        while (i < d.size() && (d[i] == ' ' || d[i] == ',' || d[i] == '\n' || d[i] == '\t' || d[i] == '\r'))
            ++i;
    };
    auto num = [&](double& v) {
        skip();
        if (i >= d.size()) return false;
        const char* start = d.data() + i;
        char* end = nullptr;
        // strtod needs a terminated string and a string_view need not have one, hence the copy.
        // Limiting it to 64 characters keeps a long path from being copied whole for every number.
        std::string tmp(start, std::min<size_t>(d.size() - i, 64));
        v = std::strtod(tmp.c_str(), &end);
        size_t used = static_cast<size_t>(end - tmp.c_str());
        // strtod also accepts "inf" and "nan"; the finite test refuses them. With nothing consumed
        // there was no number at all.
        if (used == 0 || !std::isfinite(v)) return false;
        i += used;
        return true;
    };
    bool started = false;
    Point pen, start;  // the current point and where the current subpath began
    while (true) {
        skip();
        if (i >= d.size()) break;
        char c = d[i++];
        PathCommand cmd{};
        int points = 0;
        switch (c) {
            case 'M':
                cmd.kind = PathCommand::Move;
                points = 1;
                break;
            case 'L':
                cmd.kind = PathCommand::Line;
                points = 1;
                break;
            case 'Q':
                cmd.kind = PathCommand::Cubic;
                points = 2;
                break;
            case 'C':
                cmd.kind = PathCommand::Cubic;
                points = 3;
                break;
            case 'Z':
                cmd.kind = PathCommand::Close;
                points = 0;
                break;
            default:
                return false;
        }
        // Without a first M there is no current point for the other commands to start from.
        if (!started && c != 'M') return false;
        started = true;
        Point pts[3];
        for (int k = 0; k < points; ++k)
            if (!num(pts[k].x) || !num(pts[k].y)) return false;
        // The stored format has no quadratic command, so Q is rewritten as a cubic. From (0,0), "Q
        // 30 60 60 0" gets the controls (20,40) and (40,40) and ends at (60,0).
        if (c == 'Q') {
            // A quadratic curve is the cubic with controls two thirds of the way to its control.
            Point p0 = pen;
            Point q = pts[0], e = pts[1];
            cmd.p[0] = {p0.x + 2.0 / 3.0 * (q.x - p0.x), p0.y + 2.0 / 3.0 * (q.y - p0.y)};
            cmd.p[1] = {e.x + 2.0 / 3.0 * (q.x - e.x), e.y + 2.0 / 3.0 * (q.y - e.y)};
            cmd.p[2] = e;
        } else {
            // For Z no point is copied and the command keeps the zeros it was made with.
            for (int k = 0; k < points; ++k) cmd.p[k] = pts[k];
        }
        // Bounds the commands of one path: the 100000th is still stored and the next one fails the
        // whole path.
        if (out.size() >= 100000) return false;
        // Keeps the pen up to date for a later Q. Closing returns it to where the subpath began,
        // so a Q straight after Z starts there; otherwise it moves to the command's end point,
        // p[0] for a line and p[2] for a curve.
        if (c == 'M')
            start = pen = cmd.p[0];
        else if (c == 'Z')
            pen = start;
        else
            pen = points == 1 ? cmd.p[0] : cmd.p[2];
        out.push_back(cmd);
    }
    // An empty text, or one of separators alone, is no path.
    return started;
}

// Reads the list of drawing items. An entry that is not an object is skipped, but an item with a
// bad value is still added once its problem is recorded, so the remaining items are checked as
// well.
void parse_shape(Reader& r, const Json& v, const std::string& ptr, LeafDef& leaf) {
    if (!v.is_array()) {
        r.fail(ptr, "\"shape\" must be a list of items");
        return;
    }
    for (size_t i = 0; i < v.size(); ++i) {
        std::string ip = json_pointer_append(ptr, std::to_string(i));
        const Json& it = v[i];
        if (!it.is_object()) {
            r.fail(ip, "a shape item must be an object");
            continue;
        }
        r.only_keys(
            it, ip,
            {"rect", "ellipse", "circle", "path", "radius", "fill", "stroke", "stroke_width", "cap", "join"});
        ShapeItemDef item;
        // The geometries are counted one after another, not chosen with else, so that an item with
        // both "rect" and "path" is noticed and reported.
        int geometries = 0;
        if (auto* g = r.get(it, "rect")) {
            ++geometries;
            item.geometry = ShapeItemDef::Rect;
            r.numbers(*g, 4, json_pointer_append(ip, "rect"), "\"rect\"", item.v);
        }
        if (auto* g = r.get(it, "ellipse")) {
            ++geometries;
            item.geometry = ShapeItemDef::Ellipse;
            r.numbers(*g, 4, json_pointer_append(ip, "ellipse"), "\"ellipse\"", item.v);
        }
        if (auto* g = r.get(it, "circle")) {
            ++geometries;
            item.geometry = ShapeItemDef::Circle;
            r.numbers(*g, 3, json_pointer_append(ip, "circle"), "\"circle\"", item.v);
        }
        if (auto* g = r.get(it, "path")) {
            ++geometries;
            item.geometry = ShapeItemDef::Path;
            if (!g->is_string() || !parse_path(g->get_ref<const std::string&>(), item.path))
                r.fail(json_pointer_append(ip, "path"),
                       "\"path\" must be a text of commands M x y, L x y, Q cx cy x y, C c1x c1y c2x c2y x "
                       "y, Z, starting with M");
        }
        if (geometries != 1)
            r.fail(ip, "a shape item needs exactly one of \"rect\", \"ellipse\", \"circle\", \"path\"");
        // A negative radius becomes 0 without a problem, and 0 makes ShapeLeafFactory draw a plain
        // rectangle.
        if (auto rad = r.number(it, "radius", ip)) item.radius = std::max(0.0, *rad);
        // With no "fill" this stays empty, which differs from a clear colour in the data; the
        // factory turns it into a clear fill when drawing.
        item.fill = r.color(it, "fill", ip);
        // The width, cap and join are read only along with a "stroke" colour. Without one the item
        // has no line.
        if (auto stroke = r.color(it, "stroke", ip)) {
            LineStyle ls;
            ls.color = *stroke;
            if (auto w = r.number(it, "stroke_width", ip)) ls.width = std::max(0.0, *w);
            if (auto cap = r.text(it, "cap", ip)) {
                if (*cap == "round")
                    ls.cap = LineCap::Round;
                else if (*cap == "butt")
                    ls.cap = LineCap::Butt;
                else if (*cap == "square")
                    ls.cap = LineCap::Square;
                else
                    r.fail(json_pointer_append(ip, "cap"), "\"cap\" must be round, butt or square");
            }
            if (auto join = r.text(it, "join", ip)) {
                if (*join == "round")
                    ls.join = LineJoin::Round;
                else if (*join == "miter")
                    ls.join = LineJoin::Miter;
                else if (*join == "bevel")
                    ls.join = LineJoin::Bevel;
                else
                    r.fail(json_pointer_append(ip, "join"), "\"join\" must be round, miter or bevel");
            }
            item.stroke = ls;
        }
        leaf.shape.push_back(std::move(item));
    }
}

// Each key overrides the TextLeafDef default only when its value is valid, so a field left out or
// refused keeps that default.
void parse_text(Reader& r, const Json& v, const std::string& ptr, LeafDef& leaf) {
    r.only_keys(v, ptr,
                {"text", "face", "size", "color", "align", "width", "height", "multiline", "bold", "html",
                 "input", "digits", "max_chars"});
    TextLeafDef& t = leaf.text;
    if (auto s = r.text(v, "text", ptr)) t.text = *s;
    if (auto s = r.text(v, "face", ptr)) t.face = *s;
    if (auto n = r.number(v, "size", ptr)) {
        // A size out of range is an error, while "width" and "height" below are pulled into range:
        // a width of -5 becomes 0 and 200000 becomes 100000, both without a problem.
        if (*n <= 0 || *n > 1000)
            r.fail(json_pointer_append(ptr, "size"), "\"size\" must be above 0 and at most 1000");
        else
            t.size = *n;
    }
    if (auto c = r.color(v, "color", ptr)) t.color = *c;
    if (auto a = r.text(v, "align", ptr)) {
        if (*a == "left" || *a == "center" || *a == "right" || *a == "justify")
            t.align = *a;
        else
            r.fail(json_pointer_append(ptr, "align"), "\"align\" must be left, center, right or justify");
    }
    if (auto n = r.number(v, "width", ptr)) t.width = std::clamp(*n, 0.0, 100000.0);
    if (auto n = r.number(v, "height", ptr)) t.height = std::clamp(*n, 0.0, 100000.0);
    if (auto b = r.boolean(v, "multiline", ptr)) t.multiline = *b;
    if (auto b = r.boolean(v, "bold", ptr)) t.bold = *b;
    if (auto b = r.boolean(v, "html", ptr)) t.html = *b;
    if (auto b = r.boolean(v, "input", ptr)) t.input = *b;
    if (auto b = r.boolean(v, "digits", ptr)) t.digits = *b;
    if (auto n = r.whole(v, "max_chars", ptr, 0, 100000)) t.max_chars = *n;
}

// Returns the index of the new leaf, or -1.
int parse_leaf(Reader& r, const Json& v, const std::string& ptr, Manifest& m) {
    // Nothing is added to the manifest on -1. After these first two checks the leaf is stored even
    // when one of its values was bad, so its index exists and references to it cause no second
    // problem.
    if (!v.is_object()) {
        r.fail(ptr, "a leaf must be an object with one of \"image\", \"svg\", \"shape\", \"text\"");
        return -1;
    }
    LeafDef leaf;
    leaf.pointer = ptr;
    // Counting the kinds first is what lets the last branch below assume "text" without testing
    // for it.
    int kinds = (v.contains("image") ? 1 : 0) + (v.contains("svg") ? 1 : 0) + (v.contains("shape") ? 1 : 0) +
                (v.contains("text") ? 1 : 0);
    if (kinds != 1) {
        r.fail(ptr, "a leaf needs exactly one of \"image\", \"svg\", \"shape\", \"text\"");
        return -1;
    }
    if (v.contains("image")) {
        r.only_keys(v, ptr, {"image", "smoothing"});
        leaf.kind = LeafDef::Image;
        if (auto f = r.file(v, "image", ptr)) leaf.file = *f;
        if (auto b = r.boolean(v, "smoothing", ptr)) leaf.smoothing = *b;
    } else if (v.contains("svg")) {
        r.only_keys(v, ptr, {"svg"});
        leaf.kind = LeafDef::Svg;
        if (auto f = r.file(v, "svg", ptr)) leaf.file = *f;
    } else if (v.contains("shape")) {
        r.only_keys(v, ptr, {"shape"});
        leaf.kind = LeafDef::Shape;
        parse_shape(r, v["shape"], json_pointer_append(ptr, "shape"), leaf);
    } else {
        leaf.kind = LeafDef::Text;
        // A text leaf keeps its settings beside "text" in the same object, so the whole leaf is
        // passed on; for a shape everything is inside the value of "shape".
        parse_text(r, v, ptr, leaf);
    }
    m.leaves.push_back(std::move(leaf));
    // Leaves are only appended while parsing, so an index handed out here stays valid.
    return static_cast<int>(m.leaves.size()) - 1;
}

// [SECTION] symbols ---------------------------------------------------------------------------

constexpr int AUTO_INSTANCE_BASE = ManifestLimits::MAX_INSTANCE_ID + 1;

// Reads one keyframe, which does one of three things: it places a child ("symbol" or "leaf"),
// clears the layer ("empty"), or names neither and continues the child before it. `prev` is the
// keyframe stored before this one on the same layer, null for the first. `next_auto` is the
// layer's counter for instances without an id of their own, and `m` may gain a leaf that is
// written inline.
void parse_key(Reader& r, const Json& v, const std::string& ptr, const KeyDef* prev, int& next_auto,
               Manifest& m, KeyDef& key) {
    r.only_keys(v, ptr,
                {"frame", "symbol", "leaf", "empty", "name", "x", "y", "scale_x", "scale_y", "scale",
                 "rotation", "alpha", "visible", "tween", "ease", "instance"});
    key.pointer = ptr;
    // whole() has already reported a frame that is present but wrong, so only a missing one is
    // reported here. The same split is used for labels, frame sounds and the root.
    if (auto f = r.whole(v, "frame", ptr, 1, ManifestLimits::MAX_FRAMES))
        key.frame = *f;
    else if (!v.contains("frame"))
        r.fail(ptr, "a keyframe needs \"frame\"");

    bool has_symbol = v.contains("symbol"), has_leaf = v.contains("leaf");
    bool empty = r.boolean(v, "empty", ptr).value_or(false);
    // Only "empty": true counts. With "empty": false the keyframe is read as if the key were not
    // there.
    if (int(has_symbol) + int(has_leaf) + int(empty) > 1) {
        r.fail(ptr, "a keyframe places at most one of \"symbol\", \"leaf\", \"empty\"");
        return;
    }
    auto explicit_instance = r.whole(v, "instance", ptr, 1, ManifestLimits::MAX_INSTANCE_ID);
    // The layer shows nothing from this frame on, so there is no object for a position, name or
    // tween to apply to. A later keyframe has to place a child again.
    if (empty) {
        for (const char* k : {"name", "x", "y", "scale_x", "scale_y", "scale", "rotation", "alpha", "visible",
                              "tween", "ease", "instance"})
            if (v.contains(k))
                r.fail(json_pointer_append(ptr, k), std::string("an empty keyframe has no \"") + k + "\"");
        key.child = KeyDef::None;
        return;
    }
    bool fresh = has_symbol || has_leaf;
    if (fresh) {
        if (has_symbol) {
            key.child = KeyDef::Symbol;
            if (auto s = r.text(v, "symbol", ptr)) key.symbol = *s;
        } else {
            key.child = KeyDef::Leaf;
            const Json& lv = v["leaf"];
            std::string lp = json_pointer_append(ptr, "leaf");
            // A text refers to an entry of the top-level "leaves", which has been read by now.
            // Either way the keyframe ends up with an index into m.leaves.
            if (lv.is_string()) {
                auto it = m.leaf_names.find(lv.get<std::string>());
                if (it == m.leaf_names.end())
                    r.fail(lp, "no leaf \"" + lv.get<std::string>() + "\" in \"leaves\"");
                else
                    key.leaf = it->second;
            } else {
                // An inline leaf gets a new index at every use. Two keyframes that share an
                // "instance" therefore need a named leaf: two equal inline ones would count as
                // different children below.
                key.leaf = parse_leaf(r, lv, lp, m);
            }
        }
        if (auto n = r.text(v, "name", ptr)) key.name = *n;
        if (explicit_instance) {
            key.instance = *explicit_instance;
            // The same id as the object on show keeps that object: it must be the same child.
            if (prev && prev->child != KeyDef::None && prev->instance == key.instance &&
                (prev->child != key.child || prev->symbol != key.symbol || prev->leaf != key.leaf))
                r.fail(json_pointer_append(ptr, "instance"),
                       "instance " + std::to_string(key.instance) +
                           " already shows another child on this layer");
        } else {
            // Without an id, each placement is an object of its own. Placing "star" at frames 1
            // and 5 gives two instances, one after the other; with "instance": 3 on both, the same
            // star stays on show.
            key.instance = next_auto++;
        }
    } else {
        if (!prev || prev->child == KeyDef::None) {
            r.fail(ptr,
                   "this keyframe places nothing and has no child before it to continue; give \"symbol\", "
                   "\"leaf\" or \"empty\"");
            return;
        }
        // A continuing keyframe starts from the state before it and changes only what it names.
        // After x 10, y 20, the keyframe { "frame": 5, "x": 50 } stands at x 50, y 20. A keyframe
        // that places a child starts from the ChildState defaults instead, even if the same symbol
        // was on show.
        key.child = prev->child;
        key.symbol = prev->symbol;
        key.leaf = prev->leaf;
        key.name = prev->name;
        key.instance = prev->instance;
        key.state = prev->state;
        // Repeating the same name is allowed; only a different one is a problem, because the
        // object already exists under the old name.
        if (auto n = r.text(v, "name", ptr); n && *n != prev->name)
            r.fail(json_pointer_append(ptr, "name"),
                   "a keyframe that continues an object keeps its name \"" + prev->name + "\"");
        if (explicit_instance && *explicit_instance != prev->instance)
            r.fail(json_pointer_append(ptr, "instance"),
                   "a keyframe that continues an object keeps its instance");
    }
    ChildState& s = key.state;
    if (auto n = r.number(v, "x", ptr)) s.x = *n;
    if (auto n = r.number(v, "y", ptr)) s.y = *n;
    // "scale" must be read before the single axes, so that they can refine it: "scale": 2 with
    // "scale_x": 3 gives 3 by 2.
    if (auto n = r.number(v, "scale", ptr)) s.scale_x = s.scale_y = *n;
    if (auto n = r.number(v, "scale_x", ptr)) s.scale_x = *n;
    if (auto n = r.number(v, "scale_y", ptr)) s.scale_y = *n;
    if (auto n = r.number(v, "rotation", ptr)) s.rotation = *n;
    if (auto n = r.number(v, "alpha", ptr)) {
        if (*n < 0 || *n > 1)
            r.fail(json_pointer_append(ptr, "alpha"), "\"alpha\" must be between 0 and 1");
        else
            s.alpha = *n;
    }
    if (auto b = r.boolean(v, "visible", ptr)) s.visible = *b;
    // Tween and ease are not carried over from the keyframe before, even when the object is: each
    // keyframe has to ask for its own.
    key.tween = r.boolean(v, "tween", ptr).value_or(false);
    if (auto e = r.text(v, "ease", ptr)) {
        auto it = ease_names().find(*e);
        if (it == ease_names().end())
            r.fail(json_pointer_append(ptr, "ease"), "unknown ease \"" + *e + "\"");
        else
            key.ease = it->second;
    }
}

// Reads one symbol. Each part that names a frame raises `last`, and the total is settled at the
// end, so a new part with frames must raise it too. Mistakes in one part leave the others to be
// read.
void parse_symbol(Reader& r, const std::string& name, const Json& v, const std::string& ptr, Manifest& m,
                  SymbolDef& sym) {
    sym.name = name;
    sym.pointer = ptr;
    if (!v.is_object()) {
        r.fail(ptr, "a symbol must be an object");
        return;
    }
    r.only_keys(v, ptr, {"frames", "layers", "labels", "stops", "frame_sounds"});
    // Starts at 1, so a symbol without labels, stops, sounds or keyframes still has one frame.
    int last = 1;
    std::optional<int> frames = r.whole(v, "frames", ptr, 1, ManifestLimits::MAX_FRAMES);

    if (auto* labels = r.get(v, "labels")) {
        std::string lp = json_pointer_append(ptr, "labels");
        if (!labels->is_array())
            r.fail(lp, "\"labels\" must be a list of { \"name\", \"frame\" }");
        else
            for (size_t i = 0; i < labels->size(); ++i) {
                std::string ip = json_pointer_append(lp, std::to_string(i));
                const Json& l = (*labels)[i];
                if (!l.is_object()) {
                    r.fail(ip, "a label must be { \"name\", \"frame\" }");
                    continue;
                }
                r.only_keys(l, ip, {"name", "frame"});
                auto n = r.text(l, "name", ip);
                auto f = r.whole(l, "frame", ip, 1, ManifestLimits::MAX_FRAMES);
                if (!n || n->empty() || !f) {
                    // Reports only what the readers could not: a missing key or an empty name. A
                    // value of the wrong type already has its problem, and a second one would only
                    // repeat it.
                    if (!l.contains("name") || !l.contains("frame") || (n && n->empty()))
                        r.fail(ip, "a label needs a non-empty \"name\" and a \"frame\"");
                    continue;
                }
                // The duplicate is stored all the same, after the problem has been recorded; its
                // frame still counts towards the length.
                for (auto& prior : sym.labels)
                    if (prior.name == *n)
                        r.fail(ip, "label \"" + *n + "\" is given twice in symbol \"" + name + "\"");
                sym.labels.push_back({*n, *f});
                last = std::max(last, *f);
            }
    }
    if (auto* stops = r.get(v, "stops")) {
        std::string sp = json_pointer_append(ptr, "stops");
        if (!stops->is_array())
            r.fail(sp, "\"stops\" must be a list of frames");
        else
            for (size_t i = 0; i < stops->size(); ++i)
                if (auto f = r.whole((*stops)[i], json_pointer_append(sp, std::to_string(i)), "a stop", 1,
                                     ManifestLimits::MAX_FRAMES)) {
                    sym.stops.push_back(*f);
                    last = std::max(last, *f);
                }
    }
    // Several sounds may share a frame, since entries are neither compared nor sorted. Whether the
    // sound exists is not asked here; only the name is kept.
    if (auto* sounds = r.get(v, "frame_sounds")) {
        std::string sp = json_pointer_append(ptr, "frame_sounds");
        if (!sounds->is_array())
            r.fail(sp, "\"frame_sounds\" must be a list of { \"frame\", \"sound\" }");
        else
            for (size_t i = 0; i < sounds->size(); ++i) {
                std::string ip = json_pointer_append(sp, std::to_string(i));
                const Json& s = (*sounds)[i];
                if (!s.is_object()) {
                    r.fail(ip, "a frame sound must be { \"frame\", \"sound\" }");
                    continue;
                }
                r.only_keys(s, ip, {"frame", "sound"});
                auto f = r.whole(s, "frame", ip, 1, ManifestLimits::MAX_FRAMES);
                auto n = r.text(s, "sound", ip);
                if (!f || !n || n->empty()) {
                    if (!s.contains("frame") || !s.contains("sound") || (n && n->empty()))
                        r.fail(ip, "a frame sound needs a \"frame\" and a non-empty \"sound\"");
                    continue;
                }
                sym.frame_sounds.push_back({*f, *n});
                last = std::max(last, *f);
            }
    }
    // Over the limit, none of the layers is parsed, so the symbol gets that one problem instead of
    // a list of problems from its layers.
    if (auto* layers = r.get(v, "layers")) {
        std::string lp = json_pointer_append(ptr, "layers");
        if (!layers->is_array())
            r.fail(lp, "\"layers\" must be a list");
        else if (layers->size() > static_cast<size_t>(ManifestLimits::MAX_LAYERS))
            r.fail(lp, "symbol \"" + name + "\" has " + std::to_string(layers->size()) +
                           " layers, more than the limit of " + std::to_string(ManifestLimits::MAX_LAYERS));
        else
            for (size_t i = 0; i < layers->size(); ++i) {
                std::string ip = json_pointer_append(lp, std::to_string(i));
                const Json& l = (*layers)[i];
                LayerDef layer;
                layer.pointer = ip;
                if (!l.is_object()) {
                    r.fail(ip, "a layer must be an object");
                    continue;
                }
                r.only_keys(l, ip, {"name", "keys", "mask", "masked_by"});
                if (auto n = r.text(l, "name", ip)) layer.name = *n;
                layer.mask = r.boolean(l, "mask", ip).value_or(false);
                // Only the name of the masking layer is stored. It may stand later in the list, so
                // it cannot be looked up yet.
                if (auto n = r.text(l, "masked_by", ip)) layer.masked_by = *n;
                if (auto* keys = r.get(l, "keys")) {
                    std::string kp = json_pointer_append(ip, "keys");
                    if (!keys->is_array())
                        r.fail(kp, "\"keys\" must be a list of keyframes");
                    else {
                        // Automatic ids begin just above the largest id an author may give, so the
                        // two kinds cannot collide. They start again on every layer, which makes
                        // an id unique within its layer only.
                        int next_auto = AUTO_INSTANCE_BASE;
                        for (size_t k = 0; k < keys->size(); ++k) {
                            std::string kip = json_pointer_append(kp, std::to_string(k));
                            // Counted before the entry is looked at, so faulty keyframes use up
                            // the budget too. The break ends this layer alone; since the count
                            // stays over the limit, a later layer stops at its first keyframe.
                            if (!r.take_key()) {
                                r.fail(kip, "the bundle has more than " +
                                                std::to_string(ManifestLimits::MAX_KEYS) + " keyframes");
                                break;
                            }
                            const Json& kv = (*keys)[k];
                            if (!kv.is_object()) {
                                r.fail(kip, "a keyframe must be an object");
                                continue;
                            }
                            KeyDef key;
                            // Points into layer.keys, so it must not be used after the push_back
                            // below, which may move the elements. An entry skipped for not being
                            // an object leaves `prev` at the last keyframe that was stored.
                            const KeyDef* prev = layer.keys.empty() ? nullptr : &layer.keys.back();
                            parse_key(r, kv, kip, prev, next_auto, m, key);
                            // Equal frames are refused as well as falling ones, so a layer has no
                            // two keyframes for one frame.
                            if (prev && key.frame <= prev->frame)
                                r.fail(json_pointer_append(kip, "frame"),
                                       "keyframes must be in increasing frame order; frame " +
                                           std::to_string(key.frame) + " follows frame " +
                                           std::to_string(prev->frame));
                            last = std::max(last, key.frame);
                            layer.keys.push_back(std::move(key));
                        }
                    }
                }
                sym.layers.push_back(std::move(layer));
            }
    }
    // Without "frames" the length is the last frame in use: a label at 10 and a keyframe at 24
    // make 24 frames. A stated length may be longer, which holds the last picture, but with
    // "frames": 20 the same symbol is reported.
    sym.frames = frames.value_or(last);
    if (frames && last > *frames)
        r.fail(json_pointer_append(ptr, "frames"), "symbol \"" + name + "\" has " + std::to_string(*frames) +
                                                       " frames, but frame " + std::to_string(last) +
                                                       " is used");
}

}  // namespace

// [SECTION] top level -------------------------------------------------------------------------

Manifest parse_manifest(std::string_view json, std::vector<ManifestProblem>& problems) {
    Manifest m;
    ManifestProblems found(problems);
    // The exit for text that parsed: it has the lines of the collected problems looked up in one
    // go, then moves the manifest out, so nothing may use `m` afterwards. The returns before it
    // add their problems directly, because the line scanner needs valid JSON.
    auto finish = [&]() -> Manifest {
        found.find_lines(json);
        return std::move(m);
    };
    // Size and depth are checked on the raw text, before the parser builds a tree from it. Neither
    // problem has a line, as it concerns the text as a whole.
    if (json.size() > ManifestLimits::MAX_MANIFEST_BYTES) {
        problems.push_back({"", 0,
                            "bundle.json is larger than " +
                                std::to_string(ManifestLimits::MAX_MANIFEST_BYTES >> 20) + " MiB"});
        return m;
    }
    if (json_depth(json) > ManifestLimits::MAX_JSON_DEPTH) {
        problems.push_back(
            {"", 0,
             "bundle.json nests deeper than " + std::to_string(ManifestLimits::MAX_JSON_DEPTH) + " levels"});
        return m;
    }
    Json doc;
    try {
        doc = Json::parse(json.begin(), json.end());
    } catch (const Json::parse_error& e) {
        size_t at = std::min(static_cast<size_t>(e.byte), json.size());
        int line =
            1 + static_cast<int>(std::count(
                    json.begin(), json.begin() + static_cast<std::ptrdiff_t>(at > 0 ? at - 1 : 0), '\n'));
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..." -> the part
        // after ": "
        auto colon = what.find(": ");
        problems.push_back({"", line,
                            "bundle.json is not valid JSON: " +
                                (colon == std::string::npos ? what : what.substr(colon + 2))});
        return m;
    } catch (const Json::exception& e) {
        // A number too large for any type, for one: nlohmann reports it without a position.
        std::string what = e.what();
        // These messages have the bracketed prefix but no position after it, so the cut is made at
        // the bracket and not at the first colon.
        auto bracket = what.find("] ");
        problems.push_back({"", 0,
                            "bundle.json cannot be read: " +
                                (bracket == std::string::npos ? what : what.substr(bracket + 2))});
        return m;
    }
    Reader r(found);
    // The parsed tree holds one value per key, so repeats have to be found in the text. They
    // arrive with their line and go straight into the list. The pointer ends in the repeated key,
    // so there is a last token to take.
    for (auto& dup : json_duplicate_keys(json))
        problems.push_back({dup.pointer, dup.line,
                            "key \"" + json_pointer_tokens(dup.pointer).back() + "\" is given twice"});
    if (!doc.is_object()) {
        r.fail("", "bundle.json must hold one object");
        return finish();
    }
    r.only_keys(doc, "", {"format", "root", "exports", "sounds", "leaves", "symbols"});
    // The format is settled before any content is read: in another format the same keys could mean
    // something else, and reading on would produce misleading problems.
    if (!doc.contains("format")) {
        r.fail("", "bundle.json has no \"format\"; this program reads format " +
                       std::to_string(ManifestLimits::FORMAT));
        return finish();
    }
    const Json& fmt = doc["format"];
    // Stricter than Reader::whole: 1.0 is a floating-point value to nlohmann and is refused here.
    if (!fmt.is_number_integer() && !fmt.is_number_unsigned()) {
        r.fail("/format", "\"format\" must be a whole number");
        return finish();
    }
    // Compared as a double, so a number too large for an int is seen as newer and does not wrap
    // around. After this test and the next, the value lies between 1 and FORMAT and fits the
    // get<int>() below.
    if (fmt.get<double>() > ManifestLimits::FORMAT) {
        r.fail("/format", "this bundle is of format " + fmt.dump() + ", newer than this program reads (" +
                              std::to_string(ManifestLimits::FORMAT) + "); use a newer llyfr");
        return finish();
    }
    if (fmt.get<double>() < 1) {
        r.fail("/format", "\"format\" must be 1");
        return finish();
    }
    m.format = fmt.get<int>();

    // Only the name is taken. Symbols have not been read yet, so whether it exists cannot be
    // decided here.
    if (auto root = r.text(doc, "root", ""))
        m.root = *root;
    else if (!doc.contains("root"))
        r.fail("", "bundle.json has no \"root\" symbol");

    if (auto* sounds = r.get(doc, "sounds")) {
        if (!sounds->is_object())
            r.fail("/sounds", "\"sounds\" must map sound names to files");
        else
            for (auto it = sounds->begin(); it != sounds->end(); ++it) {
                std::string p = json_pointer_append("/sounds", it.key());
                if (it.key().empty()) r.fail(p, "a sound needs a name");
                if (!it->is_string()) {
                    r.fail(p, "sound \"" + it.key() + "\" must name a file");
                    continue;
                }
                // The same treatment as in Reader::file, written out because the key is the
                // sound's own name and the problem belongs to its pointer.
                auto norm = normalise_relative_path(it->get<std::string>());
                if (!norm)
                    r.fail(p, norm.error());
                else
                    m.sounds.push_back({it.key(), *norm});
            }
    }
    if (auto* leaves = r.get(doc, "leaves")) {
        if (!leaves->is_object())
            r.fail("/leaves", "\"leaves\" must map leaf names to leaves");
        else {
            // Names first, so keyframes can refer to them in any order.
            for (auto it = leaves->begin(); it != leaves->end(); ++it) {
                int index = parse_leaf(r, *it, json_pointer_append("/leaves", it.key()), m);
                // A leaf that could not be stored gets no name, so a keyframe that refers to it is
                // reported as well.
                if (index >= 0) m.leaf_names[it.key()] = index;
            }
        }
    }
    // A symbol may place one that comes later, since keyframes keep symbol names and not indices.
    // nlohmann walks an object in sorted key order, so the symbols are numbered by name and not by
    // their place in the text.
    if (auto* symbols = r.get(doc, "symbols")) {
        if (!symbols->is_object())
            r.fail("/symbols", "\"symbols\" must map symbol names to symbols");
        else
            for (auto it = symbols->begin(); it != symbols->end(); ++it) {
                if (it.key().empty()) r.fail(json_pointer_append("/symbols", ""), "a symbol needs a name");
                SymbolDef sym;
                parse_symbol(r, it.key(), *it, json_pointer_append("/symbols", it.key()), m, sym);
                // The index is taken before the push, when the size equals the new symbol's
                // position. A faulty symbol is added too, which keeps index and list in step.
                m.symbol_index[it.key()] = static_cast<int>(m.symbols.size());
                m.symbols.push_back(std::move(sym));
            }
    } else {
        r.fail("", "bundle.json has no \"symbols\"");
    }
    // Both forms become pairs of exported name and symbol name. ["star"] gives "star" for both,
    // while { "Star": "star_clip" } offers star_clip under the name Star.
    if (auto* exports = r.get(doc, "exports")) {
        if (exports->is_array()) {
            for (size_t i = 0; i < exports->size(); ++i) {
                const Json& e = (*exports)[i];
                if (!e.is_string() || e.get<std::string>().empty())
                    r.fail("/exports/" + std::to_string(i), "an export must be a symbol name");
                else
                    m.exports.push_back({e.get<std::string>(), e.get<std::string>()});
            }
        } else if (exports->is_object()) {
            for (auto it = exports->begin(); it != exports->end(); ++it) {
                if (!it->is_string() || it.key().empty())
                    r.fail(json_pointer_append("/exports", it.key()),
                           "an export maps a name to a symbol name");
                else
                    m.exports.push_back({it.key(), it->get<std::string>()});
            }
        } else {
            r.fail("/exports", "\"exports\" must be a list of symbol names or an object of name: symbol");
        }
    }
    return finish();
}

}  // namespace llyfr
