#pragma once
// A category button of the toolbar (Play, Create, Pages, Settings): a library symbol with
// three looks, `btn_normal`, `btn_selected` and `btn_down` (exactly one shows at a time), and
// the label field `btn_txt`. Released, it becomes the selected button and raises ToolbarEvent
// with its number and its sub-menu; while selected it does not listen. Every touch it handles
// stops there, so it never reaches the page.

#include <memory>
#include <string>

#include "platform/core/Connection.hpp"
#include "platform/display/Clip.hpp"
#include "platform/text/TextField.hpp"

namespace llyfr::book {

class SubMenu;

class ToolbarBtn : public Clip {
public:
    static constexpr const char* BTN_NORMAL = "btn_normal";
    static constexpr const char* BTN_SELECTED = "btn_selected";
    static constexpr const char* BTN_DOWN = "btn_down";
    static constexpr const char* BTN_TXT = "btn_txt";

    // `timeline`: the button symbol's (null: a button with no picture, for tests).
    explicit ToolbarBtn(std::shared_ptr<const Timeline> timeline = nullptr);
    ~ToolbarBtn() override;
    const char* kind() const override { return "ToolbarBtn"; }

    // Hand cursor, touches on the button itself (not its looks), press, leave and release heard.
    void enableBtn();
    void disableBtn();
    void cleanUp() { disableBtn(); }
    bool enabled() const { return _listeners.live_count() > 0; }

    // True: the selected look and no listening; false: the normal look, listening again.
    bool selected() const { return _selected; }
    void set_selected(bool selected);

    // The entry's place among all `button` entries of the configuration, hidden ones counted.
    int btn_number() const { return _btn_number; }
    void set_btn_number(int n) { _btn_number = n; }
    // The language key of the label (the entry's `submenu_node`).
    const std::string& xml_id() const { return _xml_id; }
    void set_xml_id(std::string id) { _xml_id = std::move(id); }
    const std::shared_ptr<SubMenu>& submenu_sprite() const { return _submenu_sprite; }
    void set_submenu_sprite(std::shared_ptr<SubMenu> s) { _submenu_sprite = std::move(s); }

    TextField* btn_txt() const { return dynamic_cast<TextField*>(child_by_name(BTN_TXT)); }
    // The look on show: one of the three names, or empty when the picture has none of them.
    std::string look() const;

private:
    void show_look(const char* name);

    bool _selected = false;
    int _btn_number = 0;
    std::string _xml_id;
    std::shared_ptr<SubMenu> _submenu_sprite;
    ConnectionSet _listeners;
};

}  // namespace llyfr::book
