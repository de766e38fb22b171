#pragma once
// The grown-ups gate over the settings screen: a sum to answer before the screen's controls can
// be reached. Drawn as the settings screen's part `settings_gate` (the library symbol
// ParentalGate): a cover over the whole screen and `gate_window` with the texts `gate_title`,
// `gate_msg` and `gate_equation`, the input field `gate_answer` and the buttons `accept_btn` and
// `cancel_btn`.
//
// While it shows, the gate stops every press, release and tap that lands on it, so nothing under
// it hears them (the stage's listeners included: a drag cannot start through it). Its answer
// field has the key focus from `show_gate` until the gate hides or `drop_focus` is called, so
// typed digits go there and nowhere else; Return in the field accepts. A wrong answer turns the
// answer red until its next edit. Cancel closes the toolbar (and the screen with it).
//
// Each operand is floor(r x 10 + 5 + 0.5) for r from the platform's random source, so `--seed`
// fixes the sums of a run: 5 to 15, the two ends half as likely as the others.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "book/settings/AppContext.hpp"
#include "platform/core/Connection.hpp"
#include "platform/display/Clip.hpp"
#include "platform/xml/Xml.hpp"

namespace llyfr {
class Platform;
class TextField;
}  // namespace llyfr

namespace llyfr::book {

class ParentalGate : public Clip {
public:
    static constexpr const char* KIND = "ParentalGate";
    static constexpr uint32_t ANSWER_COLOUR = 0x000000;
    static constexpr uint32_t WRONG_COLOUR = 0xFF0000;

    // `timeline`: the library symbol's (null: a gate with no parts, which cannot be passed).
    ParentalGate(Platform& platform, std::shared_ptr<const Timeline> timeline);
    ~ParentalGate() override;
    const char* kind() const override { return KIND; }

    // Keeps the record and puts the handlers on the buttons, the answer field and the gate.
    void init(const AppContext& context, const std::string& node);
    // Fills `gate_title` and `gate_msg`.
    void setup_text(const XmlDocument& languageXML, const std::string& language);
    // A new sum; the answer emptied and black; the gate shown, taking touches and the key focus.
    void show_gate();
    // Lets the answer field's key focus go (the screen is removed, or the gate is passed).
    void drop_focus();

    // Whether the gate can be passed at all: it has an input field `gate_answer` and an
    // `accept_btn`. A screen whose gate cannot be passed never enables its controls.
    bool passable() const;
    bool shown() const { return _shown; }
    // The sum asked for.
    int answer() const { return _answer; }
    // Is a wrong answer's colour waiting for the next edit?
    bool recolour_pending() const { return _recolour.connected(); }

    // The typed answer as the gate compares it: surrounding white space ignored, a decimal
    // number (a fraction is cut off) read as its whole part; anything else, and a whole part
    // beyond 64 bits, is 0.
    static long long answer_value(std::string_view text);

    TextField* gate_answer() const;
    DisplayObject* accept_btn() const { return find("gate_window.accept_btn"); }
    DisplayObject* cancel_btn() const { return find("gate_window.cancel_btn"); }

private:
    void accept();
    void cancel();
    void hide();
    void trace(const char* state);

    Platform& _platform;
    // Stored from the record as it comes; the gate itself uses none of them.
    AppContext _context;
    int _answer = 0;
    int _a = 0;
    int _b = 0;
    bool _shown = false;
    ConnectionSet _handlers;
    // The one-shot "change" listener that turns a wrong answer black again.
    Connection _recolour;
};

}  // namespace llyfr::book
