#include "book/check/BookCheck.hpp"

#include <algorithm>
#include <set>

#include "book/navigation/PageNodes.hpp"
#include "book/text/HighlightStamps.hpp"
#include "platform/audio/Sound.hpp"
#include "platform/audio/SoundLoader.hpp"
#include "platform/bundle/BundleDecoder.hpp"
#include "platform/bundle/SymbolFactory.hpp"
#include "platform/display/Clip.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/files/ZipSource.hpp"
#include "platform/text/HtmlText.hpp"
#include "platform/text/TextField.hpp"

namespace llyfr::book {

std::string CheckMessage::text() const {
    std::string where = file;
    if (!where.empty() && line > 0) where += ":" + std::to_string(line);
    std::string out = where.empty() ? std::string() : where + ": ";
    if (warning) out += "warning: ";
    return out + message;
}

size_t BookCheck::error_count() const {
    return static_cast<size_t>(
        std::count_if(_messages.begin(), _messages.end(), [](auto& m) { return !m.warning; }));
}

struct BookCheck::Page {
    std::string path;
    std::string description;  // the file being checked
    std::shared_ptr<Clip> root;
};

namespace {

std::string quote(const std::string& s) {
    std::string r;
    r += '"';
    r += s;
    r += '"';
    return r;
}

// How many text blocks the text layer shows: one to three entries, else none.
size_t shown_blocks(const PageDescription& d) {
    size_t n = d.texts().size();
    return n >= 1 && n <= 3 ? n : 0;
}

}  // namespace

// [SECTION] the book

void BookCheck::run() {
    auto bytes = _book.read(SETTINGS);
    if (!bytes) {
        error(SETTINGS, 0, "cannot be read: " + bytes.error());
        return;
    }
    XmlError err;
    auto settings = XmlDocument::parse(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), SETTINGS, &err);
    if (!settings) {
        error(SETTINGS, err.line, "not well-formed XML: " + err.message);
        return;
    }
    if (settings.root().name() != "settings") {
        error(SETTINGS, settings.root().line(), "the root element must be settings");
        return;
    }

    // Where each page path is first named, for messages about the page as a whole.
    std::map<std::string, int> lines;
    for (auto& group : settings.root().children())
        for (auto& entry : group.children("page"))
            if (auto p = entry.attribute_if("path")) lines.emplace(*p, entry.line());

    std::vector<std::pair<std::string, int>> pages;
    std::set<std::string> seen;
    auto add = [&](const std::string& path, int line) {
        if (!path.empty() && seen.insert(path).second) pages.emplace_back(path, line);
    };
    auto start = settings.root().child("start_page");
    if (!start || start.attribute("path").empty())
        error(SETTINGS, start ? start.line() : settings.root().line(), "no start_page path");
    else
        add(start.attribute("path"), start.line());

    PageNodes catalogue;
    catalogue.init(settings);
    for (auto& category : catalogue.page_array)
        for (auto& path : category) add(path, lines.count(path) ? lines[path] : 0);

    check_library();
    for (auto& [path, line] : pages) check_page(path, SETTINGS, line);
}

bool BookCheck::page_exists(const std::string& page_path) const {
    std::string bundle = page_path + BUNDLE_EXTENSION;
    return _book.is_file(bundle) || _book.is_folder(bundle);
}

std::shared_ptr<DecodedBundle> BookCheck::decode(const std::string& name, const std::string& what,
                                                 const std::string& from_file, int from_line) {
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
    for (auto& note : (*decoded)->notes) error("", 0, note);
    return *decoded;
}

std::shared_ptr<Clip> BookCheck::load_bundle(const std::string& page_path, const std::string& from_file,
                                             int from_line) {
    auto decoded = decode(page_path + BUNDLE_EXTENSION, "page " + quote(page_path), from_file, from_line);
    return decoded ? decoded->root()->create_clip() : nullptr;
}

// [SECTION] the artwork library

namespace {
// What the runtime reaches inside a symbol it creates by name: a dotted path, and whether it
// must be a clip of at least two frames or a text field.
struct Part {
    const char* path;
    enum Kind { Any, TwoFrames, Text } kind = Any;
};
struct NamedSymbol {
    const char* name;
    const char* user;  // who creates it, for the message
    std::vector<Part> parts;
};
}  // namespace

void BookCheck::check_library() {
    const std::string file = std::string(LIBRARY) + "/bundle.json";
    auto decoded = decode(LIBRARY, "the artwork library", LIBRARY, 0);
    if (!decoded) return;
    std::map<std::string, const SymbolFactory*> exported;
    for (auto& [as, symbol] : decoded->manifest.exports) {
        auto it = decoded->manifest.symbol_index.find(symbol);
        if (it != decoded->manifest.symbol_index.end())
            exported.emplace(as, decoded->symbols[static_cast<size_t>(it->second)].get());
    }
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
    };
    for (const NamedSymbol& w : wanted) {
        auto it = exported.find(w.name);
        if (it == exported.end() || !it->second) {
            error(file, 0, "exports no " + quote(w.name) + " (" + w.user + ")");
            continue;
        }
        auto clip = it->second->create_clip();
        if (std::string(w.name) == "DorrikBoneSticker" && clip->total_frames() < 2)
            error(file, 0, quote(w.name) + " has one frame; its found animation starts at frame 2");
        for (const Part& part : w.parts) {
            DisplayObject* o = clip->find(part.path);
            std::string where = quote(std::string(w.name) + "." + part.path);
            if (!o) {
                error(file, 0,
                      quote(w.name) + " has no " + quote(part.path) + " (" + w.user + " reaches it)");
            } else if (part.kind == Part::TwoFrames) {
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
    Page page{page_path, {}, load_bundle(page_path, from_file, from_line)};
    for (const char* lang : LANGUAGES) {
        page.description = page_path + "_" + lang + ".xml";
        auto bytes = _book.read(page.description);
        if (!bytes) {
            error(from_file, from_line,
                  "page " + quote(page_path) + ": its description " + page.description +
                      " cannot be read: " + bytes.error());
            continue;
        }
        auto d = PageDescription::parse(
            std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), page.description,
            false);
        check_description(page, d);
    }
}

// [SECTION] one description

void BookCheck::check_description(const Page& page, const PageDescription& d) {
    size_t first = _messages.size();
    check_entries(page, d);
    // In the order of the file, for the author reading it alongside.
    std::stable_sort(_messages.begin() + static_cast<ptrdiff_t>(first), _messages.end(),
                     [](const CheckMessage& a, const CheckMessage& b) { return a.line < b.line; });
}

void BookCheck::check_entries(const Page& page, const PageDescription& d) {
    const std::string& file = page.description;
    for (auto& p : d.problems()) {
        std::string what = p.element + (p.attribute.empty() ? "" : " " + p.attribute);
        _messages.push_back({p.file, p.line, what + ": " + p.message, p.warning});
    }

    const PageAttributes& attrs = d.page();
    for (auto& music : attrs.music)
        if (!_book.is_file(music)) error(file, attrs.line, "page music: " + quote(music) + " is missing");
    if (!attrs.back_page.empty() && !page_exists(attrs.back_page))
        error(file, attrs.line, "page back_page: there is no page " + quote(attrs.back_page));

    size_t blocks = shown_blocks(d);
    if (d.texts().size() > 3)
        warn(file, d.texts()[3].line,
             "text: only one to three text blocks are shown; with " + std::to_string(d.texts().size()) +
                 " none is");
    for (size_t i = 0; i < d.voice_overs().size(); ++i) {
        const VoiceOverEntry& v = d.voice_overs()[i];
        std::optional<double> sound_ms;
        if (!v.object_path.empty()) {
            if (!_book.is_file(v.object_path)) {
                error(file, v.line,
                      "voice_over object_path: the narration file " + quote(v.object_path) + " is missing");
            } else if (auto bytes = _book.read(v.object_path)) {
                SoundLoad load = SoundLoader::decode_bytes(v.object_path, std::move(*bytes));
                if (load.ok())
                    sound_ms = load.sound->length_ms();
                else
                    error(file, v.line,
                          "voice_over object_path: " + quote(v.object_path) +
                              " cannot be played: " + load.error);
            }
        }
        if (i >= blocks) {
            if (d.has_texts())
                warn(file, v.line, "voice_over: there is no text block " + std::to_string(i + 1) + " for it");
            continue;
        }
        // The words as the narration marks them: by the spaces of the block's plain text.
        auto chars = split_characters(HtmlText::plain(HtmlText::parse(d.texts()[i].text).runs));
        size_t words = word_count(word_boundaries(chars));
        StampCheck stamps = check_stamps(v.highlight_stamps, words, sound_ms);
        // A count that does not fit the words is an error too: with fewer times the words
        // left over flash by one a tick, with more the marks end before the reading does.
        for (auto& p : stamps.problems) error(file, v.line, "voice_over highlight_stamps: " + p.message);
    }

    if (!page.root) return;  // the bundle's own message has been given
    Clip& root = *page.root;

    auto find_clip = [&](const std::string& path, int line, const std::string& what) -> Clip* {
        DisplayObject* o = path.empty() ? nullptr : root.find(path);
        if (!o) {
            error(file, line, what + ": " + quote(path) + " names nothing in the bundle");
            return nullptr;
        }
        auto* c = dynamic_cast<Clip*>(o);
        if (!c) error(file, line, what + ": " + quote(path) + " is a " + o->kind() + ", not a clip");
        return c;
    };
    auto check_ref = [&](const Clip& clip, const std::string& path, const FrameRef& ref, int line,
                         const std::string& what, bool page_change = false) {
        if (ref.number) {
            if (*ref.number < 1 || *ref.number > clip.total_frames())
                error(file, line,
                      what + ": frame " + ref.text + " is outside the " +
                          std::to_string(clip.total_frames()) + " frames of " + quote(path));
            return;
        }
        if (clip.frame_of_label(ref.text)) return;
        if (page_change && ref.text.find('/') != std::string::npos)
            warn(file, line,
                 what + ": " + quote(ref.text) +
                     " looks like a page path where a frame belongs "
                     "(change_page:frame:page path:transition); no page change happens");
        else
            error(file, line, what + ": " + quote(path) + " has no frame label " + quote(ref.text));
    };
    auto check_target = [&](const std::string& target, int line, const std::string& what) {
        if (target == "page_back" || target == "refresh") return;
        if (!page_exists(target)) error(file, line, what + ": there is no page " + quote(target));
    };

    for (const AnimEntry& a : d.anims()) {
        if (a.object_path.empty()) continue;  // the reader has said so
        if (!root.find(a.object_path)) {
            error(file, a.line,
                  "anim object_path: " + quote(a.object_path) +
                      " names nothing in the bundle; this entry and the later anims entries are not bound");
            continue;
        }
        Clip* clip = find_clip(a.object_path, a.line, "anim object_path");
        if (!clip) continue;
        const std::string& path = a.object_path;
        for (auto& [jump, attr] :
             {std::pair{a.goto_and_stop, "gotoAndStop"}, std::pair{a.goto_and_play, "gotoAndPlay"}}) {
            if (!jump) continue;
            check_ref(*clip, path, jump->at, a.line, std::string("anim ") + attr);
            check_ref(*clip, path, jump->to, a.line, std::string("anim ") + attr);
        }
        for (auto& s : a.stop) check_ref(*clip, path, s, a.line, "anim stop");
        for (auto& t : a.trigger) {
            if (!t.is_goto_and_play() && !t.is_goto_and_stop()) continue;
            if (t.frame_number > clip->total_frames())
                error(file, a.line,
                      "anim trigger: frame " + t.frame + " is outside the " +
                          std::to_string(clip->total_frames()) + " frames of " + quote(path));
            auto block = whole_number(std::string_view(t.swipe).substr(std::min<size_t>(4, t.swipe.size())));
            if (d.has_texts() && block && static_cast<size_t>(*block) > blocks + 1)
                warn(file, a.line,
                     "anim trigger: the page has " + std::to_string(blocks) + " text blocks, so " +
                         quote(t.swipe) + " never begins");
        }
        if (a.on_event && a.on_event->frame > clip->total_frames())
            error(file, a.line,
                  "anim onEvent: frame " + std::to_string(a.on_event->frame) + " is outside the " +
                      std::to_string(clip->total_frames()) + " frames of " + quote(path));
        for (auto& [change, attr] :
             {std::pair{a.click_change_page, "onClick"}, std::pair{a.action, "action"}}) {
            if (!change) continue;
            check_ref(*clip, path, change->frame, a.line, std::string("anim ") + attr, true);
            check_target(change->page_path, a.line, std::string("anim ") + attr);
        }
        if (a.dorrik_bone && !root.find(*a.dorrik_bone))
            error(file, a.line,
                  "anim dorrik_bone: " + quote(*a.dorrik_bone) + " names nothing in the bundle");
    }

    for (const ButtonEntry& b : d.buttons()) {
        if (b.kind == ButtonKind::Unknown) continue;  // the reader has said so
        if (!b.object_path.empty() && !root.find(b.object_path))
            error(file, b.line,
                  "button object_path: " + quote(b.object_path) +
                      " names nothing in the bundle: can't find a button movieclip");
        if (b.kind == ButtonKind::Movieclip || !b.parsed_action) continue;
        const ButtonActionSpec& act = *b.parsed_action;
        switch (act.kind) {
            case ButtonActionSpec::PlayAnim:
                if (Clip* c = find_clip(act.path, b.line, "button action play_anim")) {
                    if (act.from) check_ref(*c, act.path, *act.from, b.line, "button action play_anim");
                    if (act.stop_at) check_ref(*c, act.path, *act.stop_at, b.line, "button action play_anim");
                }
                break;
            case ButtonActionSpec::PlaySound:
                if (Clip* c = find_clip(act.path, b.line, "button action play_sound")) {
                    if (c->total_frames() < 2)
                        error(file, b.line,
                              "button action play_sound: " + quote(act.path) +
                                  " has one frame; a sound clip plays from frame 2");
                    if (!c->frame_of_label("end_sound"))
                        error(file, b.line,
                              "button action play_sound: " + quote(act.path) +
                                  " has no frame label \"end_sound\"");
                }
                break;
            case ButtonActionSpec::ChangePage:
                check_target(act.path, b.line, "button action change_page");
                if (!is_expected_transition(act.transition))
                    warn(file, b.line,
                         "button action: transition " + quote(act.transition) + " acts as \"instant\"");
                break;
            case ButtonActionSpec::None:
                break;
        }
        if (b.condition.kind == ButtonCondition::TimelineCheck) {
            if (Clip* c = find_clip(b.condition.path, b.line, "button action_if tl_check"))
                if (b.condition.frame < 1 || b.condition.frame > c->total_frames())
                    error(file, b.line,
                          "button action_if: frame " + std::to_string(b.condition.frame) +
                              " is outside the " + std::to_string(c->total_frames()) + " frames of " +
                              quote(b.condition.path) + "; the action never runs");
        }
    }
}

}  // namespace llyfr::book
