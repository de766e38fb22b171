#pragma once
// The strip that hangs from the top of the screen above the pages. Closed, only its handle
// (`btn_toolbar`, with the looks `btn_open_sprite` and `btn_close_sprite`) shows; the handle
// drops it open and shows the category buttons of the configuration's `menu_buttons`; a
// button attaches its sub-menu above the bar, dims the page and slides the toolbar down until
// the sub-menu is in view. A chosen page, a page tap ("hide_toolbar") and Escape close it.
//
// Every movement is a 0.5 s linear tween of y that replaces the one under way: the replaced
// movement stops where it is and its end (the removal of the sub-menu after a closing) never
// runs. Statuses change at the start of a movement. Each movement is traced as `toolbar`.
//
// Keys: the toolbar listens on the stage from `init`, ahead of every page. Escape closes it;
// while a sub-menu is attached the arrow keys and Space stop there, so a page under a menu
// does not turn.
//
// Where the book's rules leave a fault, this toolbar:
// - builds no button for an entry whose `btn_name` or `submenu` names nothing (one log line
//   with the configuration's line; later buttons keep their numbers);
// - removes an attached sub-menu at the end of an opening without one (the handle tapped
//   again during a closing), so an open toolbar never holds a hidden menu that takes the keys;
// - ends at once in cleanUp: no movement left, the sub-menu removed, every sub-menu's loading
//   abandoned, `instance` cleared.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "book/settings/AppContext.hpp"
#include "book/toolbar/SubMenu.hpp"
#include "book/toolbar/SubMenuRegistry.hpp"
#include "book/toolbar/ToolbarBtn.hpp"
#include "platform/core/Connection.hpp"
#include "platform/display/Clip.hpp"
#include "platform/tween/Tweener.hpp"
#include "platform/xml/Xml.hpp"

namespace llyfr {
class Platform;
}

namespace llyfr::book {

// The toolbar's fields. The toolbar alone
// changes them; others read them through Toolbar::state().
struct ToolbarState {
    std::string toolbar_status = "closed";
    // Gap between buttons and from the screen's edges, pixels.
    int button_sepx = 10;
    // Right edge of the last left-aligned button; left edge of the last right-aligned one.
    int button_leftx = 0;
    int button_rightx = 0;
    int btn_amount = 0;
    std::vector<std::shared_ptr<ToolbarBtn>> button_array;
    std::shared_ptr<SubMenu> current_submenu;
    XmlDocument settingsXML;
    AppContext context;
    XmlDocument languageXML;
    std::string language;
    // Behind an open sub-menu: takes the taps that would reach the page.
    std::shared_ptr<Container> dim_layer;
};

class Toolbar : public Clip, private ToolbarState {
public:
    using State = ToolbarState;

    // Raised (no payload) when a sub-menu comes into view or goes (menu_open()).
    static constexpr const char* MENU_CHANGE = "menu_change";
    static constexpr const char* TOOLBAR_OPEN = "open";
    static constexpr const char* TOOLBAR_CLOSED = "closed";
    static constexpr int CLOSED_Y = -85;
    static constexpr int OPEN_Y = 0;
    // Seconds every movement takes.
    static constexpr Seconds MOVE_TIME = 0.5;
    // Opacity of the layer that dims the page behind a sub-menu.
    static constexpr double DIM_ALPHA = 0.1;

    // The toolbar `init` started, until it is cleaned up or destroyed (the grown-ups gate
    // closes it through this).
    static Toolbar* instance;

    // `timeline`: the library symbol Toolbar's (null: a toolbar with no drawing and no handle).
    Toolbar(Platform& platform, const SubMenuRegistry& kinds, std::shared_ptr<const Timeline> timeline);
    ~Toolbar() override;
    const char* kind() const override { return "Toolbar"; }

    // Keeps the configuration and the record, closes at once (no movement) and builds the
    // buttons and their sub-menus (whose pictures start loading).
    void init(const AppContext& context);
    // Keeps the language file and relabels the buttons and the attached sub-menu. Start-up calls
    // it before init and after every language change.
    void setup_text(XmlDocument languageXML, std::string language);
    void closeToolbar();
    // The page loader's "hide_toolbar": the notice stops here and the toolbar closes.
    void close_toolbar(Event& event);
    // Attaches `submenu` (removing the one attached) and slides down until it is in view.
    void openSubMenu(std::shared_ptr<SubMenu> submenu);
    void cleanUp();

    // Where the movement under way ends (the present y when none runs).
    double target_y() const { return _target_y; }
    bool moving() const { return _move.active(); }
    // Is a sub-menu open over the page: from its opening to the start of the closing (or of
    // an opening without it)?
    bool menu_open() const { return _menu_open; }
    DisplayObject* btn_toolbar() const { return child_by_name("btn_toolbar"); }

    const State& state() const { return *this; }

private:
    void build_buttons();
    void place(ToolbarBtn& button, const std::string& align);
    void open_without_submenu();
    void remove_submenu();
    void show_open_sprite(bool open);
    void show_dim_layer();
    void move_to(double y, bool remove_submenu_at_end, const std::string& submenu_kind);
    void key(Event& event);
    // Raises MENU_CHANGE when it changes.
    void set_menu_open(bool open);

    Platform& _platform;
    const SubMenuRegistry& _kinds;
    TweenHandle _move;
    double _target_y = CLOSED_Y;
    ConnectionSet _listeners;  // handle, buttons, keys
    std::set<std::string> _checked_symbols;
    Connection _submenu_pages;
    bool _menu_open = false;
};

}  // namespace llyfr::book
