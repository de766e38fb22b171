#include "book/settings/GlobalVars.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "platform/Platform.hpp"
#include "platform/store/KeyValueStore.hpp"

namespace llyfr::book {

namespace {

// Bone slots come from page numbers; a slot this far out is a mistake in the data, not a page.
constexpr int MAX_BONE_SLOT = 1024;

}  // namespace

GlobalVars::GlobalVars(Platform& platform, Options options)
    : _platform(platform), _options(std::move(options)), _swipe_control(_options.swipe_control_default) {}

GlobalVars::~GlobalVars() = default;

void GlobalVars::init() {
    _saved_data = _platform.open_store(_options.store_name);
    auto& store = *_saved_data;
    if (_options.empty_at_init) store.clear();

    // What a first start writes. A kill during a first start used to leave some keys unwritten
    // for good, so every start gives each missing key its default; a key that is there, whatever
    // it holds, is read as it is.
    const std::vector<std::pair<std::string, StoreValue>> defaults = {
        {"language", LANG_CY},
        {"swipe_control", _options.swipe_control_default},
        {"text_voiceover", true},
        {"text_hightlight", true},
        {"bone_array", StoreValue::List(BONE_SLOTS, StoreValue(false))},
        {"mound_array", StoreValue::List{}},
    };
    auto keys = store.keys();
    auto stored = [&](const std::string& key) -> std::optional<StoreValue> {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) return std::nullopt;
        // A row that cannot be read is still there: it reads as null and is left alone.
        auto v = store.get(key);
        return v ? *v : StoreValue();
    };
    std::vector<std::pair<std::string, StoreValue>> fixes;
    std::vector<std::string> missing;
    std::map<std::string, StoreValue> values;
    for (auto& [key, fallback] : defaults) {
        auto v = stored(key);
        // A language with no value is as good as none.
        if (!v || (key == "language" && v->is_null())) {
            missing.push_back(key);
            fixes.emplace_back(key, fallback);
            v = fallback;
        }
        values[key] = *v;
    }
    if (!missing.empty() && missing.size() < defaults.size()) {
        std::string names;
        for (auto& k : missing) names += (names.empty() ? "" : ", ") + k;
        log_line("GlobalVars: [init] the store lacked " + names + "; given " +
                 (missing.size() == 1 ? "its default" : "their defaults"));
    }

    // The language names files of the book: only the two the book is written in are used.
    std::string language = values["language"].to_text();
    if (language != LANG_CY && language != LANG_EN) {
        std::string shown = values["language"].to_json();
        if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
        log_line("GlobalVars: [init] the stored language " + shown + " is neither " + LANG_CY + " nor " +
                 LANG_EN + "; using " + LANG_CY);
        language = LANG_CY;
        fixes.emplace_back("language", language);
    }
    if (!fixes.empty()) store.set_many(fixes);

    _language = language;
    static_language = _language;
    // A switch is on only when it reads "true": any other value is off.
    _swipe_control = values["swipe_control"].to_text() == "true";
    _text_voiceover = values["text_voiceover"].to_text() == "true";
    _text_hightlight = values["text_hightlight"].to_text() == "true";
    auto read_to_me = stored("auto_read");
    _auto_read = read_to_me && read_to_me->is_bool() && read_to_me->as_bool();
    _bone_array.clear();
    for (auto& b : values["bone_array"].as_list()) _bone_array.push_back(b.truthy());
    _mound_array = values["mound_array"].as_list();
}

void GlobalVars::write(const char* key, const StoreValue& value) {
    if (!_saved_data) {
        _log_once(std::string("before-init:") + key,
                  std::string("GlobalVars: [") + key + "] changed before init; the change is not stored");
        return;
    }
    _saved_data->set(key, value);
}

StoreValue GlobalVars::bones_value() const {
    StoreValue::List l;
    l.reserve(_bone_array.size());
    for (bool b : _bone_array) l.emplace_back(b);
    return l;
}

void GlobalVars::set_language(const std::string& code) {
    if (code != LANG_CY && code != LANG_EN) {
        log_line("GlobalVars: [set_language] \"" + code + "\" is not a language of the book; kept " +
                 _language);
        return;
    }
    _language = code;
    static_language = code;
    write("language", code);
}

void GlobalVars::set_swipe_control(bool on) {
    _swipe_control = on;
    write("swipe_control", on);
}

void GlobalVars::set_text_voiceover(bool on) {
    _text_voiceover = on;
    write("text_voiceover", on);
}

void GlobalVars::set_text_hightlight(bool on) {
    _text_hightlight = on;
    write("text_hightlight", on);
}

void GlobalVars::set_auto_read(bool on) {
    _auto_read = on;
    write("auto_read", on);
}

void GlobalVars::set_bone_array(int index) {
    if (index < 0 || index >= MAX_BONE_SLOT) {
        log_line("GlobalVars: [set_bone_array] there is no bone slot " + std::to_string(index) +
                 "; nothing stored");
        return;
    }
    auto slot = static_cast<size_t>(index);
    if (slot >= _bone_array.size()) {
        log_line("GlobalVars: [set_bone_array] slot " + std::to_string(index) + " is past the " +
                 std::to_string(_bone_array.size()) + " stored slots; the list grows");
        _bone_array.resize(slot + 1, false);
    }
    _bone_array[slot] = true;
    write("bone_array", bones_value());
}

bool GlobalVars::get_bone_array(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= _bone_array.size()) {
        _log_once("bone:" + std::to_string(index),
                  "GlobalVars: [get_bone_array] there is no bone slot " + std::to_string(index) + " among " +
                      std::to_string(_bone_array.size()) + "; read as not found");
        return false;
    }
    return _bone_array[static_cast<size_t>(index)];
}

void GlobalVars::reset_bones() {
    _bone_array.assign(BONE_SLOTS, false);
    write("bone_array", bones_value());
}

StoreValue::List GlobalVars::getMounds() {
    if (!_saved_data) return {};
    auto v = _saved_data->get("mound_array");
    return v ? v->as_list() : StoreValue::List{};
}

void GlobalVars::saveMounds(const StoreValue::List& list) { write("mound_array", list); }

}  // namespace llyfr::book
