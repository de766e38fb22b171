#pragma once
// What a toolbar category button opens. The thumbnail kinds (GameMenu, CreateMenu, PageMenu,
// WatchMenu) list the pages of one category of the configuration as a sliding row of
// thumbnails; a tapped thumbnail asks for its page. Other kinds (the account and settings
// screens) replace `init` and build no thumbnails. Each kind's look is the library symbol of
// its name; the sub-menu is a clip on that symbol's timeline.
//
// Built once at start-up, enabled at every opening and cleaned up at every removal. Its
// thumbnails' pictures load in one queue started by `init`; the row is built when the whole
// queue is in. A page whose picture cannot be used (missing, undecodable, outside the book, too
// large) is left out, with one log line naming the configuration's line. Thumbnails that arrive
// while the menu is open take taps and scroll at once.

#include <memory>
#include <string>
#include <vector>

#include "book/settings/AppContext.hpp"
#include "book/toolbar/MenuList.hpp"
#include "book/toolbar/MenuObject.hpp"
#include "platform/core/Connection.hpp"
#include "platform/display/Clip.hpp"
#include "platform/xml/Xml.hpp"

namespace llyfr {
class FileQueue;
class Platform;
}  // namespace llyfr

namespace llyfr::book {

// The sub-menu's fields. The sub-menu alone
// changes them; others read them through SubMenu::state().
struct SubMenuState {
    // The category element of the configuration whose pages are listed.
    std::string main_node;
    XmlDocument settingsXML;
    XmlDocument languageXML;
    // Right edge of the last thumbnail placed.
    int button_leftx = 0;
    std::vector<std::shared_ptr<MenuObject>> button_list;
    std::shared_ptr<MenuList> menu_list;
};

class SubMenu : public Clip, private SubMenuState {
public:
    using State = SubMenuState;

    // Vertical place of every thumbnail in the row's content; gap before each thumbnail.
    static constexpr int BTN_MARGIN_Y = -130;
    static constexpr int BTN_SEP_X = 20;

    // `kind`: the kind's name (also its symbol's); `default_node`: the category it lists until
    // init names one. `timeline`: the kind's symbol's (null: no look, for tests).
    SubMenu(Platform& platform, std::string kind, std::string default_node,
            std::shared_ptr<const Timeline> timeline);
    ~SubMenu() override;
    const char* kind() const override { return "SubMenu"; }
    const std::string& kind_name() const { return _kind; }

    // Keeps the configuration and lists the category `node` (the button entry's
    // `submenu_node`): the row is made and the thumbnails' pictures start loading.
    virtual void init(const AppContext& context, const std::string& node);
    // Keeps the language file and captions every thumbnail with its `xml_id`'s text.
    virtual void setup_text(XmlDocument languageXML, std::string language);
    // At every opening: the row's handlers, the kind's own controls, the thumbnails' taps.
    void enableBtn();
    void disableBtn();
    // A kind's own controls (the settings screen's); nothing here.
    virtual void enableUniqueButtons() {}
    virtual void disableUniqueButtons() {}
    // At every removal: disableBtn, then the row's cleanUp. The sub-menu can be opened again.
    virtual void cleanUp();
    // The end of the run: cleanUp and the loading abandoned.
    void dispose();

    // A tap on a thumbnail: asks for its page unless the press became a drag.
    void change_page(const MenuObject& thumbnail);
    bool enabled() const { return _enabled; }
    // Have the thumbnails been built (the whole queue is in)?
    bool thumbnails_built() const { return _built; }

    const State& state() const { return *this; }

protected:
    Platform& _platform;
    // The record init was given (the settings screen reaches the store and the tracker by it).
    AppContext _context;

private:
    struct Entry {
        std::string img, path, name, where;
        bool shown = true;
        bool usable = true;
    };
    void build_thumbnails();
    void enable_thumbnail(MenuObject& thumbnail);

    std::string _kind;
    std::vector<Entry> _entries;
    std::unique_ptr<FileQueue> _queue;
    ConnectionSet _loading;
    ConnectionSet _taps;
    bool _enabled = false;
    bool _built = false;
};

}  // namespace llyfr::book
