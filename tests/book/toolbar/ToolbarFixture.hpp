/*
 * Builds a working toolbar on a Platform from nothing but rectangles and text fields. Small
 * factories make the shapes, parts stacks them into a timeline, symbol names it, and
 * define_toolbar_parts puts the results into the SymbolSpace from which start creates the toolbar.
 * start also parses the settings, supplies the labels and runs the first ticks, so pictures,
 * own_parts and a language of the test's own have to be in place before it. After that a test
 * drives the platform by time and taps, and reads the toolbar's state through the helpers at the
 * end.
 */
#pragma once
// A small book for the toolbar's tests: the library's toolbar parts made in code (measured as
// the sample book draws them, the settings screen too), a settings file and thumbnail pictures
// written to a temp folder.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "book/settings/AppContext.hpp"
#include "book/shell/SubMenuKinds.hpp"
#include "book/toolbar/SubMenuRegistry.hpp"
#include "book/toolbar/Toolbar.hpp"
#include "book/ui/SettingsScreenArt.hpp"
#include "platform/Platform.hpp"
#include "platform/bundle/SymbolSpace.hpp"
#include "platform/display/Shape.hpp"
#include "platform/render/Png.hpp"
#include "platform/text/TextField.hpp"
#include "support/TempFolder.hpp"
#include "support/Touch.hpp"

namespace llyfr::test {

// A filled rectangle at (x, y) of its own coordinates.
class RectFactory : public ChildFactory {
public:
    RectFactory(double x, double y, double w, double h) : _x(x), _y(y), _w(w), _h(h) {}
    DisplayObjectPtr create() const override {
        auto s = std::make_shared<Shape>();
        s->begin_fill(Color::rgb(0x808080));
        s->draw_rect(_x, _y, _w, _h);
        s->end_fill();
        return s;
    }

private:
    double _x, _y, _w, _h;
};

// Makes an empty text field of a fixed size; its text is set later through the part name, as with
// btn_txt.
class FieldFactory : public ChildFactory {
public:
    FieldFactory(double w, double h) : _w(w), _h(h) {}
    DisplayObjectPtr create() const override {
        auto f = std::make_shared<TextField>();
        f->set_size(_w, _h);
        f->set_font_size(20);
        return f;
    }

private:
    double _w, _h;
};

// One placed child of a symbol. Paths such as btn_toolbar.btn_open_sprite go by the name, which
// stays empty for plain artwork. x and y are added to whatever offset the child's own drawing has.
struct Part {
    std::string name;
    std::shared_ptr<const ChildFactory> child;
    double x = 0, y = 0;
    bool visible = true;
};

// One layer per part, bottom first.
inline std::shared_ptr<const Timeline> parts(std::vector<Part> list) {
    // Each part gets a layer with a single keyframe, so nothing changes over time and the order of
    // the list alone decides what covers what.
    auto t = std::make_shared<Timeline>();
    for (auto& p : list) {
        TimelineLayer layer;
        Keyframe k;
        k.child = p.child;
        k.name = p.name;
        k.state.x = p.x;
        k.state.y = p.y;
        k.state.visible = p.visible;
        layer.keys.push_back(k);
        t->layers.push_back(layer);
    }
    return t;
}

inline std::shared_ptr<SymbolFactory> symbol(const std::string& name, std::shared_ptr<const Timeline> t) {
    return std::make_shared<SymbolFactory>(name, std::move(t), nullptr);
}

inline std::shared_ptr<const ChildFactory> rect_symbol(double x, double y, double w, double h) {
    return symbol("rect", parts({{"", std::make_shared<RectFactory>(x, y, w, h)}}));
}

// A category button whose face is `w` wide at y 8..78.
inline std::shared_ptr<SymbolFactory> button_symbol(double w) {
    // The three looks share one face and only btn_normal starts visible. The label is 14 narrower
    // than the face and starts at x 5: for w 150 it spans x 5 to 141 and y 27 to 57, inside the
    // face.
    return symbol("button", parts({{"btn_normal", rect_symbol(0, 8, w, 70)},
                                   {"btn_selected", rect_symbol(0, 8, w, 70), 0, 0, false},
                                   {"btn_down", rect_symbol(0, 8, w, 70), 0, 0, false},
                                   {"btn_txt", std::make_shared<FieldFactory>(w - 14, 30), 5, 27}}));
}

// Toolbar, buttons btnGame, btnCreate, btnPages (150 wide), Btn120, Btn100, Btn120_5, Btn101,
// the thumbnail kinds' panels (1024 x 220 at y -220..0), the settings screen, MenuList and
// MenuObject.
inline void define_toolbar_parts(SymbolSpace& s) {
    // The handle hangs below the 85 high bar, at y 85 to 125, centred on x 512. With the bar moved
    // up by 85 it is still on the screen, at y 0 to 40, and can be tapped to open the bar again.
    // Both sprites lie in the same place.
    auto handle = symbol("handle", parts({{"", std::make_shared<RectFactory>(452, 85, 120, 40)},
                                          {"btn_open_sprite", rect_symbol(497, 90, 30, 30)},
                                          {"btn_close_sprite", rect_symbol(497, 90, 30, 30)}}));
    s.define("Toolbar", symbol("Toolbar", parts({{"", std::make_shared<RectFactory>(0, 0, 1024, 85)},
                                                 {"btn_toolbar", handle}})));
    for (const char* name : {"btnGame", "btnCreate", "btnPages", "btnAbout"})
        s.define(name, button_symbol(150));
    s.define("Btn120", button_symbol(120));
    s.define("Btn100", button_symbol(100));
    s.define("Btn120_5", button_symbol(120.5));
    s.define("Btn101", button_symbol(101));
    for (const char* kind : {"GameMenu", "CreateMenu", "PageMenu", "WatchMenu", "AccountScreen"})
        s.define(kind, symbol(kind, parts({{"", std::make_shared<RectFactory>(0, -220, 1024, 220)}})));
    s.define("AboutScreen", SettingsScreenArt{}.screen_symbol(true));
    // The parts sit at negative y, like the panels, which reach from -220 to 0. The slider's
    // boundary spans x 60 to 964, with a scroll button on either side of it, at 8 to 48 and 976 to
    // 1016.
    s.define("MenuList",
             symbol("MenuList", parts({{"scrollbar_content", symbol("content", parts({})), 60, -40},
                                       {"slider_boundary", rect_symbol(0, 0, 904, 10), 60, -14},
                                       {"scrollbar_slider", rect_symbol(0, 0, 120, 10), 60, -14},
                                       {"scrollbtn_up", rect_symbol(0, 0, 40, 40), 8, -130},
                                       {"scrollbtn_down", rect_symbol(0, 0, 40, 40), 976, -130}})));
    s.define("MenuObject",
             symbol("MenuObject", parts({{"", std::make_shared<RectFactory>(0, 0, 160, 156)},
                                         {"object_txt", std::make_shared<FieldFactory>(160, 30), 0, 123}})));
}

// The kinds the player registers.
inline void add_test_kinds(book::SubMenuRegistry& r) { book::add_submenu_kinds(r); }

// The buttons of the sample book's settings.xml; four are visible: Games, Create, Pages and
// Settings.
inline std::string sample_buttons() {
    return R"(<button btn_name="btnGame" visible="yes" submenu="GameMenu" submenu_node="game_pages" align="left"/>
    <button btn_name="btnWatch" visible="no" submenu="WatchMenu" submenu_node="watch_pages" align="left"/>
    <button btn_name="btnCreate" visible="yes" submenu="CreateMenu" submenu_node="create_pages" align="left"/>
    <button btn_name="btnPages" visible="yes" submenu="PageMenu" submenu_node="pages_pages" align="centre"/>
    <button btn_name="btnAccount" visible="no" submenu="AccountScreen" align="right"/>
    <button btn_name="btnAbout" visible="yes" submenu="AboutScreen" submenu_node="about_screen" align="right"/>)";
}

// Entry k names img/p<k>.png, the file that pictures writes for the same k, so there have to be at
// least n pictures. An n of 0 gives an empty string.
inline std::string page_entries(int n) {
    std::string out;
    for (int k = 0; k < n; ++k)
        out += "<page img=\"img/p" + std::to_string(k) + ".png\" path=\"swf/story/story_" +
               std::to_string(k) + "\" name=\"page" + std::to_string(k) + "\"/>\n";
    return out;
}

// Members are destroyed in reverse order, so the fixture lets go of its toolbar before the kinds
// and the platform it was made with, and the temp folder goes last of the members.
struct ToolbarFixture : ::testing::Test {
    TempFolder book;
    std::unique_ptr<Platform> platform;
    book::SubMenuRegistry kinds;
    std::shared_ptr<book::Toolbar> toolbar;
    XmlDocument settings;
    XmlDocument language;
    // Symbols defined before the usual parts, so they take their names (first definition wins).
    std::function<void(SymbolSpace&)> own_parts;

    ToolbarFixture() { add_test_kinds(kinds); }

    // Thumbnail pictures img/p0.png ... of 160 x 120.
    void pictures(int n, int w = 160, int h = 120) {
        std::filesystem::create_directories(book / "img");
        for (int k = 0; k < n; ++k)
            write_png(Image(w, h, Color::rgb(0x2080F0)), book / ("img/p" + std::to_string(k) + ".png"));
    }
    void language_file(const std::string& body) {
        language =
            XmlDocument::parse("<language>" + body + "</language>", "xml/language_en.xml").value_or({});
    }
    // Makes the platform and a toolbar on `settings_xml`'s buttons and categories; `settle`
    // runs until the thumbnails are in.
    void start(const std::string& settings_xml, double fps = 30, bool settle = true) {
        book.write("xml/settings.xml", settings_xml);
        PlatformConfig c;
        c.book_dir = book.path();
        c.ticks_per_second = fps;
        platform = std::make_unique<Platform>(c);
        platform->trace().set_capture(true);
        if (own_parts) own_parts(platform->symbols());
        define_toolbar_parts(platform->symbols());
        settings = XmlDocument::parse(settings_xml, "xml/settings.xml").value_or({});
        // A language set before start is kept, and so is the one from an earlier start in the same
        // test. The default has no about_screen key, so btnAbout finds no label in it.
        if (!language)
            language_file(
                "<game_pages>Play</game_pages><create_pages>Create</create_pages>"
                "<pages_pages>Pages</pages_pages>");
        // Created through the symbol space, so the toolbar gets the parts defined above. init is
        // given the settings alone; the other two members of the context stay null.
        toolbar = platform->symbols().create_as<book::Toolbar>("Toolbar", *platform, kinds);
        platform->stage().add_child(toolbar);
        toolbar->setup_text(language, "en");
        toolbar->init(book::AppContext{settings, nullptr, nullptr});
        if (settle) run(0.1);
    }
    void start_sample(int pages = 12, double fps = 30) {
        pictures(pages);
        start("<settings><menu_buttons>" + sample_buttons() +
                  "</menu_buttons><game_pages/><create_pages/><pages_pages>" + page_entries(pages) +
                  "</pages_pages></settings>",
              fps);
    }
    void run(Seconds s) { platform->run_for(s); }
    void tap(Point p) { test::tap(*platform, p); }
    // Null when no such button was built, as for an entry that is hidden or names nothing. The
    // pointer still belongs to button_array.
    book::ToolbarBtn* button(const std::string& name) {
        for (auto& b : toolbar->state().button_array)
            if (b->name() == name) return b.get();
        return nullptr;
    }
    std::string submenu_kind() {
        auto& s = toolbar->state().current_submenu;
        return s ? s->kind_name() : "";
    }
    // Having a dim layer is not enough: it counts only while it is a child of the toolbar.
    bool dimmed() {
        return toolbar->state().dim_layer && toolbar->state().dim_layer->parent() == toolbar.get();
    }
};

}  // namespace llyfr::test
