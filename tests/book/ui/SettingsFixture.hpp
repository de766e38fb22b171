#pragma once
// The settings screen in a real toolbar, on the library symbols of SettingsScreenArt (the
// sample book's geometry). The settings store is real (a temp data folder) and the texts are
// the sample book's language files.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "book/buttons/BasicButton.hpp"
#include "book/gate/ParentalGate.hpp"
#include "book/navigation/HighlightEvent.hpp"
#include "book/navigation/RefreshPageEvent.hpp"
#include "book/navigation/VoiceoverEvent.hpp"
#include "book/settings/GlobalVars.hpp"
#include "book/toolbar/Toolbar.hpp"
#include "book/toolbar/ToolbarFixture.hpp"
#include "book/ui/AboutScreen.hpp"
#include "book/ui/LanguageBtn.hpp"
#include "book/ui/SettingsScreenArt.hpp"
#include "book/ui/onOffBtn.hpp"
#include "platform/Platform.hpp"
#include "platform/bundle/SymbolSpace.hpp"
#include "platform/display/Shape.hpp"
#include "platform/text/TextField.hpp"
#include "support/TempFolder.hpp"
#include "support/Touch.hpp"

namespace llyfr::test {

struct SettingsFixture : ::testing::Test, SettingsScreenArt {
    TempFolder dir;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<book::GlobalVars> store;
    book::SubMenuRegistry kinds;
    std::shared_ptr<book::Toolbar> toolbar;
    XmlDocument language_cy, language_en;
    // What reached the toolbar from the screen: "refresh_page", "voiceover_on", "hightlight_off"...
    std::vector<std::string> events;
    ConnectionSet listening;
    int runs = 0;

    ~SettingsFixture() override {
        listening.disconnect_all();
        if (toolbar) toolbar->cleanUp();
        book::GlobalVars::static_language = book::GlobalVars::LANG_CY;
    }

    // [SECTION] the run

    static XmlDocument sample_language(const std::string& language) {
        return *XmlDocument::parse(
            read_file(std::string(LLYFR_SOURCE_DIR) + "/books/sample/xml/language_" + language + ".xml"),
            "xml/language_" + language + ".xml");
    }

    // Changes the platform's configuration before each start (addresses, the system's name).
    std::function<void(PlatformConfig&)> configure;

    // A toolbar with the Settings button, the store as `prepare` leaves it after a first start,
    // the screen built (not open).
    void start(bool with_autoread = true, const std::function<void(book::GlobalVars&)>& prepare = {},
               uint64_t seed = 1) {
        PlatformConfig c;
        c.book_dir = dir.path();
        c.data_dir = dir / ("data" + std::to_string(++runs));
        c.seed = seed;
        if (configure) configure(c);
        platform = std::make_unique<Platform>(c);
        store = std::make_unique<book::GlobalVars>(*platform);
        store->init();
        if (prepare) prepare(*store);
        platform->trace().set_capture(true);
        // Before the usual parts, so this screen takes the name.
        platform->symbols().define("AboutScreen", screen_symbol(with_autoread));
        define_toolbar_parts(platform->symbols());
        add_test_kinds(kinds);
        const std::string settings_xml =
            "<settings><menu_buttons><button btn_name=\"btnAbout\" visible=\"yes\" submenu=\"AboutScreen\" "
            "submenu_node=\"about_screen\" align=\"right\"/></menu_buttons></settings>";
        auto settings = XmlDocument::parse(settings_xml, "xml/settings.xml").value_or({});
        language_cy = sample_language("cy");
        language_en = sample_language("en");
        toolbar = platform->symbols().create_as<book::Toolbar>("Toolbar", *platform, kinds);
        platform->stage().add_child(toolbar);
        toolbar->setup_text(language(), store->language());
        toolbar->init(book::AppContext{settings, store.get(), &platform->tracker()});
        using namespace book;
        listening += toolbar->add_event_listener(RefreshPageEvent::REFRESH_PAGE, [this](Event& e) {
            events.push_back(e.type());
            // Main's answer: the language file of the store's language, re-texted.
            toolbar->setup_text(language(), store->language());
        });
        listening += toolbar->add_event_listener(VoiceoverEvent::VOICEOVER_CHANGE, [this](Event& e) {
            events.push_back(e.as<VoiceoverEvent>()->voiceover_status);
        });
        listening += toolbar->add_event_listener(HighlightEvent::HIGHTLIGHT_CHANGE, [this](Event& e) {
            events.push_back(e.as<HighlightEvent>()->highlight_status);
        });
        run(0.1);
    }
    // Ends this run's toolbar; the next `start` begins with a fresh store.
    void finish() {
        listening.disconnect_all();
        events.clear();
        if (toolbar) toolbar->cleanUp();
        toolbar.reset();
        store.reset();
        platform.reset();
    }
    const XmlDocument& language() const { return store->language() == "en" ? language_en : language_cy; }
    void run(Seconds s) { platform->run_for(s); }
    void tap(Point p) { test::tap(*platform, p); }
    void type(const std::string& text) {
        platform->input().text(text);
        platform->step();
    }
    void key(const std::string& name) {
        platform->input().key_down(name);
        platform->input().key_up(name);
        platform->step();
    }

    book::AboutScreen* screen() const {
        for (auto& b : toolbar->state().button_array)
            if (auto s = std::dynamic_pointer_cast<book::AboutScreen>(b->submenu_sprite())) return s.get();
        return nullptr;
    }
    book::ParentalGate* gate() const { return screen() ? screen()->settings_gate() : nullptr; }
    TextField* answer_field() const { return gate() ? gate()->gate_answer() : nullptr; }
    // Opens the screen as the Settings button does and waits for the toolbar to come down.
    void open() {
        toolbar->openSubMenu(std::static_pointer_cast<book::SubMenu>(screen()->shared_from_this()));
        run(0.6);
    }
    void close() {
        toolbar->closeToolbar();
        run(0.6);
    }
    // Answers the gate's sum as a grown-up does.
    void pass_gate() {
        type(std::to_string(gate()->answer()));
        key("Return");
    }
    // Taps on the left or right half of the switch at screen height y.
    void tap_switch(double y, bool left) { tap({MIDDLE + (left ? -1 : 1) * SWITCH_W / 4, y}); }

    // The trace since `from` (a count of captured lines), parsed, of the given kinds.
    std::vector<nlohmann::json> traced(size_t from, std::set<std::string> kinds_wanted) const {
        std::vector<nlohmann::json> out;
        auto& lines = platform->trace().captured();
        for (size_t i = from; i < lines.size(); ++i) {
            auto j = nlohmann::json::parse(lines[i]);
            if (kinds_wanted.count(j["event"].get<std::string>())) out.push_back(j);
        }
        return out;
    }
    size_t mark() const { return platform->trace().captured().size(); }
};

}  // namespace llyfr::test
