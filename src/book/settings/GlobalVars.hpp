#pragma once
// The reader's settings and the progress of the games that last across pages and runs: the
// language, the young-reader mode, the narration and word-marking switches, the found bones and
// the seed game's mounds. One object per run, passed to every page and menu; each change is
// written to the persistent store at once and is on disk when the call returns.

#include <memory>
#include <string>
#include <vector>

#include "platform/log/Log.hpp"
#include "platform/store/StoreValue.hpp"

namespace llyfr {
class Platform;
class KeyValueStore;
}  // namespace llyfr

namespace llyfr::book {

class GlobalVars {
public:
    static constexpr const char* LANG_EN = "en";
    static constexpr const char* LANG_CY = "cy";
    static constexpr const char* STORE_NAME = "tulka_ebook_settings_wendle";
    static constexpr const char* TESTER_STORE_NAME = "tulka_ebook_tester";
    static constexpr int BONE_SLOTS = 11;

    // The current language, kept equal to `language()`, for code that has no instance at hand
    // (the sound players pick language-specific sounds with it).
    static inline std::string static_language = LANG_CY;

    struct Options {
        std::string store_name = STORE_NAME;
        // Empty the store in `init` before reading it, so every run starts from the defaults.
        bool empty_at_init = false;
        // The young-reader mode of a first start.
        bool swipe_control_default = true;
        // The page tester's settings: its own store, emptied at every start, swiping allowed.
        static Options tester() { return {TESTER_STORE_NAME, true, false}; }
    };

    explicit GlobalVars(Platform& platform) : GlobalVars(platform, Options{}) {}
    GlobalVars(Platform& platform, Options options);
    ~GlobalVars();
    GlobalVars(const GlobalVars&) = delete;
    GlobalVars& operator=(const GlobalVars&) = delete;

    // Opens the store and loads it. Keys it lacks (all of them at a first start) get their
    // defaults, written in one transaction; a stored language other than cy or en reads, and is
    // stored again, as cy.
    void init();

    // The display area every page is designed for.
    int stage_width = 1024;
    int stage_height = 768;

    // The open store; null before `init`.
    KeyValueStore* saved_data() const { return _saved_data.get(); }

    const std::string& language() const { return _language; }
    void set_language(const std::string& code);
    // Young-reader mode: pages turn by the arrows only.
    bool swipe_control() const { return _swipe_control; }
    void set_swipe_control(bool on);
    bool text_voiceover() const { return _text_voiceover; }
    void set_text_voiceover(bool on);
    bool text_hightlight() const { return _text_hightlight; }
    void set_text_hightlight(bool on);
    // "Read to me": the book reads each page's blocks on its own. Off unless the store holds
    // the boolean true; a missing key is not given a default (books before it have none).
    bool auto_read() const { return _auto_read; }
    void set_auto_read(bool on);

    // Marks the bone of slot `index` found and stores the whole list. A slot past the end of
    // the list (a store from a book with fewer pages) makes the list grow; a negative one is
    // ignored. Both are logged.
    void set_bone_array(int index);
    // False for a slot outside the list (logged once per slot).
    bool get_bone_array(int index) const;
    const std::vector<bool>& bone_array() const { return _bone_array; }
    // Eleven unfound slots, whatever the list held before.
    void reset_bones();

    // The mound list as the store holds it now (not as loaded at `init`).
    StoreValue::List getMounds();
    // Stores the list; the list loaded at `init` (`mound_array()`) stays as it was.
    void saveMounds(const StoreValue::List& list);
    const StoreValue::List& mound_array() const { return _mound_array; }

private:
    void write(const char* key, const StoreValue& value);
    StoreValue bones_value() const;

    Platform& _platform;
    Options _options;
    std::unique_ptr<KeyValueStore> _saved_data;
    std::string _language = LANG_CY;
    bool _swipe_control = true;
    bool _text_voiceover = true;
    bool _text_hightlight = true;
    bool _auto_read = false;
    std::vector<bool> _bone_array;
    StoreValue::List _mound_array;
    mutable LogOnce _log_once;
};

}  // namespace llyfr::book
