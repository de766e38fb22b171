#pragma once
// The grown-ups' settings screen, the sub-menu kind "AboutScreen" that the toolbar's Settings
// button opens: switches for the language, the narration, the word marking and (where the
// artwork has it) "read to me", a reset of the found bones, the book's credits and the
// other-apps panel, all under the grown-ups gate, which poses a new sum at every opening.
//
// Drawn as the library symbol AboutScreen. The parts the screen drives become their classes
// where the artwork placed them: `language_btn` a LanguageBtn, `voiceover_btn`, `highlight_btn`
// and `autoread_btn` onOffBtns, `settings_gate` the ParentalGate, `sure_window.yes_btn` and
// `no_btn` BasicButtons. `reset_btn` is a two-frame clip (frame 2: nothing to reset) with its
// label `btn_txt`.
//
// Every change is stored, sent as a page view and announced before the switch's handler returns:
// the language switch and the reset raise "refresh_page" (Main reloads the language file and
// rebuilds the page inside that call), the narration and marking switches their
// VoiceoverEvent and HighlightEvent; "read to me" is stored only. All bubble to the toolbar.
//
// Where the plain screen would fail open, this one does not: without a gate that can be passed
// (`settings_gate` with an input field `gate_answer` and an `accept_btn`) its controls are never
// enabled (one log line). Any other missing part is left out, with one log line; a screen without
// `autoread_btn` has no "read to me" switch and says nothing of it.

#include <memory>
#include <string>
#include <vector>

#include "book/settings/AppContext.hpp"
#include "book/toolbar/SubMenu.hpp"
#include "platform/core/Connection.hpp"
#include "platform/log/Log.hpp"
#include "platform/xml/Xml.hpp"

namespace llyfr::book {

class AppLoader;
class BasicButton;
class GlobalVars;
class LanguageBtn;
class ParentalGate;
class SwitchButton;
class onOffBtn;

class AboutScreen : public SubMenu {
public:
    static constexpr const char* KIND = "AboutScreen";
    static constexpr const char* VIEW_CHANGE_LANG = "/tulka_eBook_change_lang_";
    static constexpr const char* VIEW_BONE_RESET = "/tulka_eBook_bone_reset";

    // `timeline`: the library symbol AboutScreen's (null: a screen with no parts, locked).
    AboutScreen(Platform& platform, std::shared_ptr<const Timeline> timeline);
    ~AboutScreen() override;
    const char* kind() const override { return KIND; }

    // Keeps the record (the store and the tracker), starts the gate and hides the confirmation
    // window. Builds no thumbnails.
    void init(const AppContext& context, const std::string& node) override;
    // Re-texts the gate, then every text of the screen and the switches' labels.
    void setup_text(XmlDocument languageXML, std::string language) override;
    // At every opening: a new sum, then (unless the screen is locked) the switches, set to the
    // stored values before their handlers go on, and the reset button.
    void enableUniqueButtons() override;
    // At every removal: switches and reset off, the confirmation window hidden, the answer
    // field's focus let go.
    void disableUniqueButtons() override;

    // No gate that can be passed: the controls stay off.
    bool locked() const { return _locked; }

    ParentalGate* settings_gate() const { return _gate.get(); }
    LanguageBtn* language_btn() const { return _language_btn.get(); }
    onOffBtn* voiceover_btn() const { return _voiceover_btn.get(); }
    onOffBtn* highlight_btn() const { return _highlight_btn.get(); }
    onOffBtn* autoread_btn() const { return _autoread_btn.get(); }
    Clip* reset_btn() const;
    BasicButton* yes_btn() const { return _yes_btn.get(); }
    BasicButton* no_btn() const { return _no_btn.get(); }
    AppLoader* app_holder_mc() const { return _app_loader.get(); }

private:
    // One off/on setting: its switch, its label, what it stores and the page views it sends.
    struct OnOff {
        std::shared_ptr<onOffBtn> button;
        // A label filled only when its switch is there (null: the label is filled anyway).
        const char* label_path;
        bool (GlobalVars::*get)() const;
        void (GlobalVars::*set)(bool);
        const char* view_off;
        const char* view_on;
        // Raises the setting's event (nothing for a setting that is only stored).
        void (AboutScreen::*announce)(bool on);
    };

    void language_changed(Event& e);
    void on_off_changed(const OnOff& setting, Event& e);
    void announce_voiceover(bool on);
    void announce_highlight(bool on);
    void reset_clicked();
    void refresh();
    void hide_sure_window();
    void view(const std::string& name);
    std::string text_of(const std::string& key);
    void set_field(const std::string& path, const std::string& key, bool html);
    std::vector<SwitchButton*> switches() const;

    std::shared_ptr<LanguageBtn> _language_btn;
    std::shared_ptr<onOffBtn> _voiceover_btn;
    std::shared_ptr<onOffBtn> _highlight_btn;
    std::shared_ptr<onOffBtn> _autoread_btn;
    std::shared_ptr<ParentalGate> _gate;
    std::shared_ptr<BasicButton> _yes_btn;
    std::shared_ptr<BasicButton> _no_btn;
    std::shared_ptr<AppLoader> _app_loader;
    std::vector<OnOff> _on_off;
    XmlDocument _languageXML;
    bool _locked = false;
    ConnectionSet _switch_handlers;
    ConnectionSet _reset_handlers;
    // Handlers on the confirmation window's buttons and backdrop: none are ever added, and
    // hiding the window drops any.
    ConnectionSet _sure_handlers;
    LogOnce _log_once;
};

}  // namespace llyfr::book
