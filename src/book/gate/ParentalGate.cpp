/*
 * Runs the sum that guards the settings screen. init connects the buttons and the answer field,
 * show_gate draws a new sum and opens the gate, and accept compares the typed text with the sum. A
 * right answer hides the gate; a wrong one leaves it up with the answer recoloured. _shown tells
 * accept whether an answer counts, and _recolour holds the listener waiting for the next edit.
 */
#include "book/gate/ParentalGate.hpp"

#include <climits>
#include <cmath>

#include "book/navigation/LanguageText.hpp"
#include "book/toolbar/Toolbar.hpp"
#include "platform/Platform.hpp"
#include "platform/input/PointerEvent.hpp"
#include "platform/log/Log.hpp"
#include "platform/text/TextField.hpp"

namespace llyfr::book {

ParentalGate::ParentalGate(Platform& platform, std::shared_ptr<const Timeline> timeline)
    : Clip(std::move(timeline)), _platform(platform) {}

ParentalGate::~ParentalGate() {
    _handlers.disconnect_all();
    _recolour.disconnect();
}

// A text field that does not take input counts as no answer field, so passable is then false.
TextField* ParentalGate::gate_answer() const {
    auto* field = find_as<TextField>("gate_window.gate_answer");
    return field && field->input() ? field : nullptr;
}

bool ParentalGate::passable() const { return gate_answer() && accept_btn(); }

void ParentalGate::trace(const char* state) { _platform.trace().emit("gate", {{"state", state}}); }

// [SECTION] start

void ParentalGate::init(const AppContext& context, const std::string& /*node*/) {
    _context = context;
    // Dropping the earlier handlers first lets init run again without one tap being answered
    // twice.
    _handlers.disconnect_all();
    // The gate is a wall: what lands on it goes no further, not even to the stage.
    for (const char* type : {pointer::DOWN, pointer::UP, pointer::TAP})
        _handlers += add_event_listener(type, [](Event& e) { e.stop_propagation(); });
    auto arm = [this](DisplayObject* button, void (ParentalGate::*on_tap)()) {
        if (!button) return;
        button->set_use_hand_cursor(true);
        // With its children out of the way, the button itself is the target of a tap on its label
        // or picture.
        if (auto* c = button->as_container()) c->set_mouse_children(false);
        _handlers += button->add_event_listener(pointer::TAP, [this, on_tap](Event& e) {
            e.stop_propagation();
            (this->*on_tap)();
        });
    };
    arm(accept_btn(), &ParentalGate::accept);
    arm(cancel_btn(), &ParentalGate::cancel);
    if (TextField* field = gate_answer()) {
        _handlers += field->add_event_listener(key::DOWN, [this](Event& e) {
            auto* k = e.as<KeyEvent>();
            if (!k || k->name() != "Return" || !_shown) return;
            e.stop_propagation();
            accept();
        });
    }
}

void ParentalGate::setup_text(const XmlDocument& languageXML, const std::string& /*language*/) {
    for (const char* key : {"gate_title", "gate_msg"})
        if (auto* field = find_as<TextField>(std::string("gate_window.") + key))
            field->set_text(LanguageText::get(languageXML, key));
}

// [SECTION] the sum

void ParentalGate::show_gate() {
    // A random value of 0.72 gives floor(7.2 + 5.5) = 12, and 0 gives 5.
    auto operand = [this] { return static_cast<int>(std::floor(_platform.random().next() * 10 + 5 + 0.5)); };
    _a = operand();
    _b = operand();
    _answer = _a + _b;
    if (auto* equation = find_as<TextField>("gate_window.gate_equation"))
        equation->set_text(std::to_string(_a) + " + " + std::to_string(_b) + " = ");
    // A listener left from an earlier wrong answer goes before the field is emptied and coloured
    // afresh.
    _recolour.disconnect();
    TextField* field = gate_answer();
    if (field) {
        field->set_text("");
        field->set_text_color(Color::rgb(ANSWER_COLOUR));
    }
    set_visible(true);
    set_mouse_enabled(true);
    set_mouse_children(true);
    _shown = true;
    if (field) field->take_focus();
    _platform.trace().emit("gate", {{"state", "shown"}, {"a", _a}, {"b", _b}});
}

// " 12.7 " gives 12, "-3" gives -3, and "12a" or an empty text gives 0.
long long ParentalGate::answer_value(std::string_view t) {
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!t.empty() && space(t.front())) t.remove_prefix(1);
    while (!t.empty() && space(t.back())) t.remove_suffix(1);
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    auto digit = [&](size_t i) { return i < t.size() && t[i] >= '0' && t[i] <= '9'; };
    size_t i = 0;
    long long whole = 0;
    bool too_big = false;
    for (; digit(i); ++i) {
        int d = t[i] - '0';
        // Tested before multiplying, so the number cannot overflow. After 922337203685477580 a 7
        // still fits and an 8 does not. The loop reads on either way, so that i can reach the end
        // of the text.
        if (whole > (LLONG_MAX - d) / 10)
            too_big = true;
        else
            whole = whole * 10 + d;
    }
    // Digits on both sides of the point are counted together: "5." and ".5" are numbers, a lone
    // "." is not.
    size_t digits = i;
    if (i < t.size() && t[i] == '.') {
        ++i;
        for (; digit(i); ++i) ++digits;
    }
    // 0 is never right once a sum is set, as two operands of at least 5 make 10 or more.
    if (i != t.size() || digits == 0 || too_big) return 0;
    return negative ? -whole : whole;
}

void ParentalGate::accept() {
    if (!_shown) return;
    TextField* field = gate_answer();
    const long long given = field ? answer_value(field->text()) : 0;
    if (given == _answer) {
        trace("accepted");
        hide();
        return;
    }
    trace("wrong");
    if (!field) return;
    field->set_text_color(Color::rgb(WRONG_COLOUR));
    // One waiting listener at most, however often a wrong answer is given before an edit.
    if (_recolour.connected()) return;
    // The listener disconnects itself first, so it acts on one edit and the next wrong answer can
    // set a new one.
    _recolour = field->add_event_listener(TextField::CHANGE, [this, field](Event&) {
        _recolour.disconnect();
        field->set_text_color(Color::rgb(ANSWER_COLOUR));
    });
}

void ParentalGate::cancel() {
    trace("cancelled");
    drop_focus();
    if (Toolbar::instance)
        Toolbar::instance->closeToolbar();
    else
        log_line("ParentalGate: [cancel] there is no toolbar to close");
}

// Undoes what show_gate switched on. The mouse flags go off along with the picture, and with
// _shown false a late tap or Return does nothing.
void ParentalGate::hide() {
    drop_focus();
    _recolour.disconnect();
    set_visible(false);
    set_mouse_enabled(false);
    set_mouse_children(false);
    _shown = false;
}

void ParentalGate::drop_focus() {
    TextField* field = gate_answer();
    // Focus that has meanwhile moved to something else is left alone.
    if (field && field->has_focus()) field->stage()->set_focus(nullptr);
}

}  // namespace llyfr::book
