#include "book/settings/GlobalVars.hpp"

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

    auto language = store.get("language");
    if (!language || language->is_null()) {
        // First start: the fields' initial values become the stored ones.
        static_language = _language;
        write("language", _language);
        write("swipe_control", _swipe_control);
        write("text_voiceover", _text_voiceover);
        write("text_hightlight", _text_hightlight);
        _bone_array.insert(_bone_array.end(), BONE_SLOTS, false);
        write("bone_array", bones_value());
        write("mound_array", _mound_array);
        return;
    }

    _language = language->to_text();
    static_language = _language;
    // A switch is on only when it reads "true": any other value, or none, is off.
    auto is_on = [&](const char* key) {
        auto v = store.get(key);
        return v && v->to_text() == "true";
    };
    _swipe_control = is_on("swipe_control");
    _text_voiceover = is_on("text_voiceover");
    _text_hightlight = is_on("text_hightlight");
    // Missing keys are not repaired: the lists are then empty.
    _bone_array.clear();
    if (auto bones = store.get("bone_array"))
        for (auto& b : bones->as_list()) _bone_array.push_back(b.truthy());
    _mound_array.clear();
    if (auto mounds = store.get("mound_array")) _mound_array = mounds->as_list();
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
