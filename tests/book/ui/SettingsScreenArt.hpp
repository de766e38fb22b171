/*
 * Builds the settings screen from plain grey rectangles and text fields, so tests can tap and type
 * at known screen points. screen_symbol is the entry: it assembles the switches, buttons, gate and
 * other-apps panel from smaller symbols, and the parts go through place, which drops those named
 * in left_out. The fields left_out, answer_not_input and app_area_w are read while the symbols are
 * built, so a test must set them before asking for the screen. Shapes and text fields come into
 * being later, when a factory's create runs.
 */
#pragma once
// The settings screen's library symbol made in code with the sample book's geometry: open, the
// toolbar rests at y 598, so a part at screen point (x, y) lies at (x, y - 598) in the screen.
// Switches are SWITCH_W x 44 round their middle at x 860: language at y 120, narration 190,
// marking 260, "read to me" 330; the reset button 200 x 56 round (860, 400). The gate: a cover
// over the whole panel, its answer field round (600, 300), accept round (612, 400) and cancel
// round (412, 400).

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/bundle/SymbolSpace.hpp"
#include "platform/display/Shape.hpp"
#include "platform/text/TextField.hpp"

namespace llyfr::test {

// Turns a function into a child factory. Each create runs the function again, so one factory
// placed in several spots gives a separate object for each, provided the function returns a new
// one.
class Made : public ChildFactory {
public:
    explicit Made(std::function<DisplayObjectPtr()> make) : _make(std::move(make)) {}
    DisplayObjectPtr create() const override { return _make(); }

private:
    std::function<DisplayObjectPtr()> _make;
};

struct SettingsScreenArt {
    static constexpr double OPEN_Y = 598;
    // A tap on one half of a switch aims a quarter of this from the middle: 860 - 45 = 815 for the
    // left, 860 + 45 = 905 for the right.
    static constexpr double SWITCH_W = 180;
    static constexpr double MIDDLE = 860;
    static constexpr double LANGUAGE_Y = 120, VOICEOVER_Y = 190, HIGHLIGHT_Y = 260, AUTOREAD_Y = 330;
    static constexpr Point RESET{860, 400};
    static constexpr Point ANSWER{600, 300};
    static constexpr Point ACCEPT{612, 400};
    static constexpr Point CANCEL{412, 400};

    // Parts the artwork leaves out, by dotted path in the screen ("settings_gate.gate_window.
    // accept_btn" and the like).
    std::set<std::string> left_out;
    // The answer field is a plain text field.
    bool answer_not_input = false;

    static std::shared_ptr<Timeline> timeline(int frames = 1) {
        auto t = std::make_shared<Timeline>();
        t->total_frames = frames;
        return t;
    }
    bool wanted(const std::string& path) const { return !left_out.count(path); }
    // Adds the part as a layer of its own with one keyframe, so the layers follow the order of the
    // calls. The instance name is what follows the last dot: "settings_gate.cover" becomes
    // "cover". Without a dot rfind gives npos, npos + 1 wraps to 0 and the whole path is the name.
    // left_out is matched against the full path, so leaving out a container drops everything in
    // it.
    void place(Timeline& t, const std::string& path, std::shared_ptr<const ChildFactory> child, double x = 0,
               double y = 0, bool visible = true) {
        if (!wanted(path)) return;
        TimelineLayer layer;
        Keyframe k;
        k.child = std::move(child);
        k.name = path.substr(path.rfind('.') + 1);
        k.state.x = x;
        k.state.y = y;
        k.state.visible = visible;
        layer.keys.push_back(k);
        t.layers.push_back(layer);
    }
    static std::shared_ptr<const ChildFactory> rect(double x, double y, double w, double h) {
        // The numbers are captured by value because the function runs after rect has returned.
        return std::make_shared<Made>([=] {
            auto s = std::make_shared<Shape>();
            s->begin_fill(Color{0.5, 0.5, 0.5, 0.5});
            s->draw_rect(x, y, w, h);
            s->end_fill();
            return s;
        });
    }
    static std::shared_ptr<const ChildFactory> field(double w, double h, bool input = false) {
        return std::make_shared<Made>([=] {
            auto f = std::make_shared<TextField>();
            f->set_size(w, h);
            if (input) {
                f->set_input(true);
                f->set_restrict_digits(true);
                f->set_max_chars(3);
            }
            return f;
        });
    }
    static std::shared_ptr<SymbolFactory> make_symbol(const std::string& name, std::shared_ptr<Timeline> t) {
        return std::make_shared<SymbolFactory>(name, std::move(t), nullptr);
    }

    // The origin is the middle of the switch, and the two text fields meet there: -90 to 0 and 0
    // to 90. These paths carry no prefix, so "btn_txt_left" in left_out removes that field from
    // every switch at once.
    std::shared_ptr<SymbolFactory> switch_symbol(const std::string& name) {
        auto t = timeline(2);
        place(*t, "face", rect(-SWITCH_W / 2, -22, SWITCH_W, 44));
        place(*t, "btn_txt_left", field(SWITCH_W / 2, 44), -SWITCH_W / 2, -22);
        place(*t, "btn_txt_right", field(SWITCH_W / 2, 44), 0, -22);
        return make_symbol(name, t);
    }
    // Centred on its origin like a switch, with the text inset by 5 at each side: for w = 80 the
    // field runs from -35 to 35.
    std::shared_ptr<SymbolFactory> button_symbol(double w, double h) {
        auto t = timeline(2);
        place(*t, "face", rect(-w / 2, -h / 2, w, h));
        place(*t, "btn_txt", field(w - 10, 40), -w / 2 + 5, -20);
        return make_symbol("Button", t);
    }
    // The window's origin is put at screen point (512, 300), so its buttons lie at their screen
    // point minus that: accept at 612 - 512 = 100 and 400 - 300 = 100.
    std::shared_ptr<SymbolFactory> gate_symbol() {
        auto window = timeline();
        const std::string w = "settings_gate.gate_window.";
        place(*window, w + "bg", rect(-240, -150, 480, 300));
        place(*window, w + "gate_title", field(440, 40), -220, -140);
        place(*window, w + "gate_msg", field(440, 30), -220, -96);
        place(*window, w + "gate_equation", field(200, 44), -150, -22);
        // A field is placed by its top left corner: 600 - 512 - 45 = 43 puts the middle of the 90
        // wide field at 88, which is x 600 on screen. The fixed -22 centres it on the window's
        // origin, so it agrees with ANSWER only while ANSWER.y is 300.
        place(*window, w + "gate_answer", field(90, 44, !answer_not_input), ANSWER.x - 512 - 45, -22);
        place(*window, w + "accept_btn", button_symbol(80, 60), ACCEPT.x - 512, ACCEPT.y - 300);
        place(*window, w + "cancel_btn", button_symbol(80, 60), CANCEL.x - 512, CANCEL.y - 300);
        auto gate = timeline();
        place(*gate, "settings_gate.cover", rect(0, -600, 1024, 600));
        place(*gate, "settings_gate.gate_window", make_symbol("GateWindow", window), 512, 300 - OPEN_Y);
        return make_symbol("ParentalGate", gate);
    }
    // The other-apps panel: the scroll area (its first child a hidden placeholder of
    // app_area_w x 100) and the empty row, both at the panel's origin.
    double app_area_w = 700;
    std::shared_ptr<SymbolFactory> app_loader_symbol() {
        auto area = timeline();
        place(*area, "placeholder", rect(0, 0, app_area_w, 100), 0, 0, false);
        auto panel = timeline();
        place(*panel, "scrollbar_mc", make_symbol("AppScrollArea", area));
        place(*panel, "app_holder", make_symbol("AppHolder", timeline()));
        return make_symbol("AppLoader", panel);
    }
    std::shared_ptr<SymbolFactory> screen_symbol(bool with_autoread) {
        auto t = timeline();
        // Turns a screen height into a height in this symbol: 120 becomes 120 - 598 = -478.
        auto at = [](double screen_y) { return screen_y - OPEN_Y; };
        place(*t, "panel", rect(0, -600, 1024, 600));
        struct Text {
            const char* path;
            double x, y, w, h;
        } texts[] = {
            {"settings_title", 40, 14, 944, 44},  {"about_title", 40, 70, 480, 30},
            {"about_heading", 40, 102, 480, 30},  {"about_txt", 40, 134, 480, 120},
            {"created_by_txt", 40, 262, 480, 26}, {"support_txt", 40, 290, 480, 60},
            {"other_apps_txt", 40, 394, 480, 30}, {"itunes_txt", 40, 540, 700, 26},
            {"lang_lbl", 560, 106, 200, 30},      {"voiceover_lbl", 560, 176, 200, 30},
            {"highlight_lbl", 560, 246, 200, 30}, {"reset_lbl", 560, 386, 200, 30},
        };
        for (auto& x : texts) place(*t, x.path, field(x.w, x.h), x.x, at(x.y));
        place(*t, "language_btn", switch_symbol("LanguageBtn"), MIDDLE, at(LANGUAGE_Y));
        place(*t, "voiceover_btn", switch_symbol("onOffBtn"), MIDDLE, at(VOICEOVER_Y));
        place(*t, "highlight_btn", switch_symbol("onOffBtn"), MIDDLE, at(HIGHLIGHT_Y));
        // Without autoread the label and the switch are both absent, not just hidden.
        if (with_autoread) {
            // Labels start 14 above the middle of their row, as lang_lbl does with 120 - 14 = 106.
            place(*t, "autoread_lbl", field(200, 30), 560, at(AUTOREAD_Y - 14));
            place(*t, "autoread_btn", switch_symbol("onOffBtn"), MIDDLE, at(AUTOREAD_Y));
        }
        auto reset = button_symbol(200, 56);
        place(*t, "reset_btn", reset, RESET.x, at(RESET.y));
        place(*t, "app_holder_mc", app_loader_symbol(), 60, at(430));
        auto sure = timeline();
        // This window is placed at the screen's own origin, so its parts use at() directly, while
        // the gate's parts count from the centre of their window.
        place(*sure, "sure_window.warning_bg", rect(0, -600, 1024, 600));
        place(*sure, "sure_window.warning_title", field(400, 40), 312, at(240));
        place(*sure, "sure_window.warning_text", field(400, 40), 312, at(290));
        place(*sure, "sure_window.yes_btn", button_symbol(160, 60), 412, at(400));
        place(*sure, "sure_window.no_btn", button_symbol(160, 60), 612, at(400));
        place(*t, "sure_window", make_symbol("SureWindow", sure));
        place(*t, "settings_gate", gate_symbol());
        return make_symbol("AboutScreen", t);
    }
};

}  // namespace llyfr::test
