/*
 * Binds the settings controls to the shared store and passes changes on to the rest of the book.
 * The constructor turns named children into typed parts and fixes the lock, init() supplies the
 * store and tracker, and setup_text() the wording. enableUniqueButtons() then sets the switches
 * and connects their handlers, and disableUniqueButtons() takes that down again. A switch change
 * is written to the store, sent as a page view and then dispatched as an event where the setting
 * has one. Missing parts stay null and are skipped, and without a store the switches show defaults
 * and changes are not kept.
 */
#include "book/ui/AboutScreen.hpp"

#include "book/buttons/BasicButton.hpp"
#include "book/buttons/SwitchChange.hpp"
#include "book/gate/ParentalGate.hpp"
#include "book/navigation/HighlightEvent.hpp"
#include "book/navigation/LanguageText.hpp"
#include "book/navigation/RefreshPageEvent.hpp"
#include "book/navigation/VoiceoverEvent.hpp"
#include "book/settings/GlobalVars.hpp"
#include "book/ui/AppLoader.hpp"
#include "book/ui/LanguageBtn.hpp"
#include "book/ui/onOffBtn.hpp"
#include "platform/analytics/Tracker.hpp"
#include "platform/bundle/ConvertChild.hpp"
#include "platform/input/PointerEvent.hpp"
#include "platform/text/TextField.hpp"

namespace llyfr::book {

namespace {

// Pairs a field's dotted path inside the screen with the language key that fills it:
// "reset_btn.btn_txt" takes the text of key "reset_btn". With html set, the text goes in as
// markup.
struct ScreenText {
    const char* path;
    const char* key;
    bool html = false;
};

// Every text of the screen but the gate's (it fills its own) and the switches' labels.
const ScreenText TEXTS[] = {
    {"settings_title", "settings_title"},
    {"about_title", "about_title"},
    {"lang_lbl", "lang_lbl"},
    {"voiceover_lbl", "voiceover_lbl"},
    {"highlight_lbl", "highlight_lbl"},
    {"reset_lbl", "reset_lbl"},
    {"reset_btn.btn_txt", "reset_btn"},
    {"about_heading", "about_heading"},
    {"about_txt", "about_txt"},
    {"created_by_txt", "created_by_txt"},
    // A language file may hold it twice; the first is the whole text, with its line break.
    {"support_txt", "support_txt", true},
    {"other_apps_txt", "other_apps_txt"},
    {"itunes_txt", "itunes_txt"},
    {"sure_window.warning_title", "warning_title"},
    {"sure_window.warning_text", "warning_text"},
    {"sure_window.yes_btn.btn_txt", "yes_btn"},
    {"sure_window.no_btn.btn_txt", "no_btn"},
};

// Switches off the object's own touches and, for a container, those of its children as well.
void hide_taking_nothing(DisplayObject& o) {
    o.set_visible(false);
    o.set_mouse_enabled(false);
    if (auto* c = o.as_container()) c->set_mouse_children(false);
}

}  // namespace

AboutScreen::AboutScreen(Platform& platform, std::shared_ptr<const Timeline> timeline)
    : SubMenu(platform, KIND, "", std::move(timeline)) {
    // Without a timeline there are no children to convert, so the part pointers stay null and the
    // gate check below locks the screen.
    if (this->timeline()) {
        _language_btn = convert_child_as<LanguageBtn>(*this, "language_btn", KIND);
        _voiceover_btn = convert_child_as<onOffBtn>(*this, "voiceover_btn", KIND);
        _highlight_btn = convert_child_as<onOffBtn>(*this, "highlight_btn", KIND);
        // A later addition: artwork drawn before it simply has no such switch.
        if (find("autoread_btn")) _autoread_btn = convert_child_as<onOffBtn>(*this, "autoread_btn", KIND);
        _gate = convert_child_as<ParentalGate>(*this, "settings_gate", KIND, platform);
        _yes_btn = convert_child_as<BasicButton>(*this, "sure_window.yes_btn", KIND);
        _no_btn = convert_child_as<BasicButton>(*this, "sure_window.no_btn", KIND);
        if (find("app_holder_mc"))
            _app_loader = convert_child_as<AppLoader>(*this, "app_holder_mc", KIND, platform);
        // This only reports the gaps; the code that uses these parts looks them up or tests them
        // again.
        for (const char* part : {"reset_btn", "sure_window", "app_holder_mc"})
            if (!find(part)) log_line(std::string(KIND) + ": the screen has no " + part + "; it is left out");
    }
    // One row per off/on setting lets a single handler serve all three. The rows copy the button
    // pointers, so they are built after the conversions, and a row with a null button is skipped
    // later. Connected handlers hold references to these rows, so the vector must not be resized
    // or reassigned while they are connected.
    _on_off = {
        {_voiceover_btn, nullptr, &GlobalVars::text_voiceover, &GlobalVars::set_text_voiceover,
         "/tulka_eBook_voiceover_off", "/tulka_eBook_voiceover_on", &AboutScreen::announce_voiceover},
        {_highlight_btn, nullptr, &GlobalVars::text_hightlight, &GlobalVars::set_text_hightlight,
         "/tulka_eBook_hightlight_off", "/tulka_eBook_hightlight_on", &AboutScreen::announce_highlight},
        {_autoread_btn, "autoread_lbl", &GlobalVars::auto_read, &GlobalVars::set_auto_read,
         "/tulka_eBook_autoread_off", "/tulka_eBook_autoread_on", nullptr},
    };
    // A gate that cannot be passed keeps the screen shut, rather than leaving it open.
    _locked = !_gate || !_gate->passable();
    // The lock is decided once, here; later calls only read it, so the reason is logged a single
    // time.
    if (_locked)
        log_line(std::string(KIND) + ": " +
                 (!_gate
                      ? "the screen has no settings_gate"
                      : "the gate has no input field gate_window.gate_answer or no gate_window.accept_btn") +
                 "; the settings stay locked");
}

// The handlers capture a raw this, so they are cut off before the members begin to be destroyed.
AboutScreen::~AboutScreen() {
    _switch_handlers.disconnect_all();
    _reset_handlers.disconnect_all();
    _sure_handlers.disconnect_all();
}

Clip* AboutScreen::reset_btn() const { return find_as<Clip>("reset_btn"); }

// Gives raw pointers to the switches that exist, language first; the screen keeps ownership. A
// missing switch is left out, so callers need no null check.
std::vector<SwitchButton*> AboutScreen::switches() const {
    std::vector<SwitchButton*> out;
    if (_language_btn) out.push_back(_language_btn.get());
    for (auto& s : _on_off)
        if (s.button) out.push_back(s.button.get());
    return out;
}

// [SECTION] start and texts

void AboutScreen::init(const AppContext& context, const std::string& node) {
    _context = context;
    if (_gate) _gate->init(context, node);
    hide_sure_window();
}

std::string AboutScreen::text_of(const std::string& key) {
    // Before a language file has been set the text is empty and nothing is logged. Once there is
    // one, a missing key is logged once for each file and key, so two languages each report their
    // own gaps.
    if (!_languageXML) return {};
    if (!_languageXML.root().child(key)) {
        const std::string& file = _languageXML.source_name();
        _log_once("key:" + file + ":" + key,
                  std::string(KIND) + ": " + file + " has no key " + key + "; its text is empty");
        return {};
    }
    return LanguageText::get(_languageXML, key);
}

void AboutScreen::set_field(const std::string& path, const std::string& key, bool html) {
    auto* field = find_as<TextField>(path);
    if (!field) {
        // A part that is not there at all has been reported as such.
        const auto dot = path.rfind('.');
        // For "sure_window.yes_btn.btn_txt" the parent is "sure_window.yes_btn"; when that is
        // absent, the field is passed over in silence. A path without a dot has no parent to test
        // and goes straight to the log line.
        if (dot != std::string::npos && !find(path.substr(0, dot))) return;
        _log_once("field:" + path,
                  std::string(KIND) + ": the screen has no text field " + path + "; it is left out");
        return;
    }
    std::string text = text_of(key);
    if (html)
        field->set_html_text(text, key);
    else
        field->set_text(text, key);
}

void AboutScreen::setup_text(XmlDocument languageXML, std::string language) {
    // The document is kept as a member because text_of() reads it for every field below.
    _languageXML = std::move(languageXML);
    if (_gate) _gate->setup_text(_languageXML, language);
    for (const ScreenText& t : TEXTS) set_field(t.path, t.key, t.html);
    const std::string off = text_of(onOffBtn::OFF_KEY), on = text_of(onOffBtn::ON_KEY);
    for (const OnOff& s : _on_off) {
        if (!s.button) continue;
        // The label's path doubles as its language key: "autoread_lbl" names both the field and
        // the text.
        if (s.label_path) set_field(s.label_path, s.label_path, false);
        s.button->set_labels(off, on);
    }
}

// [SECTION] opening and removal

void AboutScreen::enableUniqueButtons() {
    // Clearing both sets first means that opening twice without a removal in between does not
    // leave two handlers on one control.
    _switch_handlers.disconnect_all();
    _reset_handlers.disconnect_all();
    // 1. A new sum covers the screen.
    if (_gate) _gate->show_gate();
    if (_locked) return;  // said once, when the screen was made
    // 2. The other-apps panel, with the store's language.
    GlobalVars* store = _context.global_vars;
    // Without a store the panel takes LANG_CY, in step with the language switch below, which then
    // goes right.
    if (_app_loader) _app_loader->init(store ? store->language() : GlobalVars::LANG_CY);

    // 3, 4. The switches show the store; their own change events go unheard until step 5.
    for (SwitchButton* s : switches()) s->enableBtn();
    // Left stands for LANG_EN and right for anything else. language_changed() reads the positions
    // the same way, so the two must be changed together.
    if (_language_btn) {
        if (store && store->language() == GlobalVars::LANG_EN)
            _language_btn->switch_left();
        else
            _language_btn->switch_right();
    }
    for (const OnOff& s : _on_off) {
        if (!s.button) continue;
        // The getter is called through the row's member pointer. Left means off; without a store
        // the switch goes right, which means on.
        if (store && !(store->*s.get)())
            s.button->switch_left();
        else
            s.button->switch_right();
    }
    // 5.
    if (_language_btn)
        _switch_handlers += _language_btn->add_event_listener(SwitchChange::SWITCH_CHANGE,
                                                              [this](Event& e) { language_changed(e); });
    // The loop variable is a reference, so the captured &s refers to the element of _on_off itself
    // and stays valid after the loop ends.
    for (const OnOff& s : _on_off) {
        if (!s.button) continue;
        _switch_handlers += s.button->add_event_listener(SwitchChange::SWITCH_CHANGE,
                                                         [this, &s](Event& e) { on_off_changed(s, e); });
    }
    // 6, 7. The reset answers in both looks; frame 2 says there is nothing to reset.
    if (Clip* reset = reset_btn()) {
        reset->set_use_hand_cursor(true);
        // With its children deaf to touches, a tap on the label inside the clip lands on the clip,
        // where the handlers are.
        reset->set_mouse_children(false);
        // Its press and release are its own, like every button's.
        for (const char* type : {pointer::DOWN, pointer::UP})
            _reset_handlers += reset->add_event_listener(type, [](Event& e) { e.stop_propagation(); });
        _reset_handlers += reset->add_event_listener(pointer::TAP, [this](Event& e) {
            e.stop_propagation();
            reset_clicked();
        });
        // One found bone is enough for frame 1. No store, or an array with none found, gives frame
        // 2.
        bool any = false;
        if (store)
            for (bool found : store->bone_array()) any = any || found;
        reset->goto_and_stop(any ? 1 : 2);
    }
}

// Undoes enableUniqueButtons() and also works on a screen that was never enabled, as when it is
// locked: the sets are then empty and absent parts are skipped.
void AboutScreen::disableUniqueButtons() {
    for (SwitchButton* s : switches()) s->disableBtn();
    _switch_handlers.disconnect_all();
    _reset_handlers.disconnect_all();
    if (Clip* reset = reset_btn()) reset->set_use_hand_cursor(false);
    hide_sure_window();
    if (_app_loader) _app_loader->clean_up();
    if (_gate) _gate->drop_focus();
}

// Called at the start, at removal and after a reset, so it must cope with a window that is already
// hidden or not in the artwork.
void AboutScreen::hide_sure_window() {
    for (auto& b : {_yes_btn, _no_btn})
        if (b) b->disableBtn();
    _sure_handlers.disconnect_all();
    if (DisplayObject* window = find("sure_window")) hide_taking_nothing(*window);
}

// [SECTION] changes

void AboutScreen::view(const std::string& name) {
    // Without a tracker the view is dropped and the setting still changes.
    if (_context.tracker) _context.tracker->track_page_view(name);
}

void AboutScreen::refresh() {
    RefreshPageEvent e(RefreshPageEvent::REFRESH_PAGE);
    dispatch_event(e);
}

// Handles the switch in a fixed order: store, page view, refresh, then the panel. The panel is
// refilled only when its language differs from the store's, so a switch back to the current
// language does not restart its loading.
void AboutScreen::language_changed(Event& e) {
    e.stop_propagation();
    auto* change = e.as<SwitchChange>();
    GlobalVars* store = _context.global_vars;
    if (!change) return;
    const bool left = change->get_event_object().position == SwitchChange::SWITCH_LEFT;
    const char* wanted = left ? GlobalVars::LANG_EN : GlobalVars::LANG_CY;
    if (store && store->language() != wanted) {
        // Stored before refresh(), because the language file is reloaded and the page rebuilt
        // inside that call.
        store->set_language(wanted);
        view(std::string(VIEW_CHANGE_LANG) + wanted);
    }
    // Also when nothing changed: the page is rebuilt either way.
    refresh();
    // The screen stays open in the new language: the panel shows that language's list.
    if (_app_loader && store && _app_loader->language() != store->language())
        _app_loader->init(store->language());
}

// Serves every row of _on_off. The value is stored before the event goes out, so listeners that
// read the store find the new setting.
void AboutScreen::on_off_changed(const OnOff& setting, Event& e) {
    e.stop_propagation();
    auto* change = e.as<SwitchChange>();
    if (!change) return;
    const bool on = change->get_event_object().position == SwitchChange::SWITCH_RIGHT;
    // Right means on, matching how enableUniqueButtons() places the switch. Without a store only
    // the page view and the event remain.
    if (GlobalVars* store = _context.global_vars) (store->*setting.set)(on);
    view(on ? setting.view_on : setting.view_off);
    // A null announce, as in the autoread row, means the setting raises no event of its own.
    if (setting.announce) (this->*setting.announce)(on);
}

void AboutScreen::announce_voiceover(bool on) {
    VoiceoverEvent e(VoiceoverEvent::VOICEOVER_CHANGE, {},
                     on ? VoiceoverEvent::VOICEOVER_ON : VoiceoverEvent::VOICEOVER_OFF);
    dispatch_event(e);
}

void AboutScreen::announce_highlight(bool on) {
    HighlightEvent e(HighlightEvent::HIGHTLIGHT_CHANGE, {},
                     on ? HighlightEvent::HIGHTLIGHT_ON : HighlightEvent::HIGHTLIGHT_OFF);
    dispatch_event(e);
}

// The button turns to frame 2 at once rather than waiting for the next opening to work out its
// look.
void AboutScreen::reset_clicked() {
    if (Clip* reset = reset_btn()) reset->goto_and_stop(2);
    hide_sure_window();
    // The bones are cleared before refresh(), so the page is rebuilt from the emptied store.
    // Without a store the page view and the refresh still go out.
    if (GlobalVars* store = _context.global_vars) store->reset_bones();
    view(VIEW_BONE_RESET);
    refresh();
}

}  // namespace llyfr::book
