/*
 * Moves a bar of category buttons between closed, open and open with a sub-menu, by tweens of its
 * y. init builds the buttons with their sub-menus and connects the handle, the buttons and the
 * keys; build_buttons reads the configuration and language kept before it. A button's click leads
 * to openSubMenu, while a chosen page and Escape lead to closeToolbar. These movements go through
 * move_to, which replaces the one under way. The status changes at the start of a closing but
 * current_submenu stays set until its end, so the two can disagree for as long as the bar moves.
 */
#include "book/toolbar/Toolbar.hpp"

#include "book/navigation/LanguageText.hpp"
#include "book/navigation/NewPageEvent.hpp"
#include "book/toolbar/ToolbarEvent.hpp"
#include "platform/Platform.hpp"
#include "platform/bundle/SymbolSpace.hpp"
#include "platform/display/Shape.hpp"
#include "platform/input/PointerEvent.hpp"
#include "platform/log/Log.hpp"

namespace llyfr::book {

Toolbar* Toolbar::instance = nullptr;

Toolbar::Toolbar(Platform& platform, const SubMenuRegistry& kinds, std::shared_ptr<const Timeline> timeline)
    : Clip(std::move(timeline)), _platform(platform), _kinds(kinds) {
    set_name("toolbar");
}

Toolbar::~Toolbar() {
    // Another toolbar may have registered itself since; its pointer must stay.
    if (instance == this) instance = nullptr;
    _move.kill();
    _listeners.disconnect_all();
    _submenu_pages.disconnect();
}

// [SECTION] start

void Toolbar::init(const AppContext& context_) {
    settingsXML = context_.settingsXML;
    context = context_;
    instance = this;
    show_open_sprite(false);
    toolbar_status = TOOLBAR_CLOSED;
    // The position is set directly, with no tween, so nothing is traced and no end callback runs.
    _move.kill();
    set_y(CLOSED_Y);
    _target_y = CLOSED_Y;
    if (timeline())
        for (const char* part :
             {"btn_toolbar", "btn_toolbar.btn_open_sprite", "btn_toolbar.btn_close_sprite"})
            if (!find(part)) log_line(std::string("Toolbar: the symbol Toolbar has no part ") + part);
    build_buttons();

    if (auto* handle = btn_toolbar()) {
        handle->set_use_hand_cursor(true);
        // Presses then land on the handle itself and not on the sprites inside it.
        if (auto* c = handle->as_container()) c->set_mouse_children(false);
        // The toggle hangs on the release alone; the press and the tap are stopped here so that
        // nothing above the handle acts on them too.
        for (const char* type : {pointer::DOWN, pointer::TAP})
            _listeners += handle->add_event_listener(type, [](Event& e) { e.stop_propagation(); });
        _listeners += handle->add_event_listener(pointer::UP, [this, handle](Event& e) {
            e.stop_propagation();
            auto* p = e.as<PointerEvent>();
            if (p && p->claimed_elsewhere(*handle)) return;
            // The status has already changed while the bar still moves, so a release halfway
            // through a closing opens it again.
            if (toolbar_status == TOOLBAR_CLOSED)
                open_without_submenu();
            else
                closeToolbar();
        });
    }
    for (auto& button : button_array) {
        _listeners += button->add_event_listener(ToolbarEvent::BUTTON_CLICKED, [this](Event& e) {
            e.stop_propagation();
            auto* clicked = e.as<ToolbarEvent>();
            if (!clicked) return;
            // The clicked button is left as it is; the others lose their selected look, so one
            // category is marked at a time.
            for (auto& other : button_array)
                if (other->btn_number() != clicked->btn_number) other->set_selected(false);
            openSubMenu(clicked->btn_submenu);
        });
    }
    // Ahead of every page's key listener: pages are made after the toolbar.
    _listeners += _platform.stage().add_event_listener(key::DOWN, [this](Event& e) { key(e); });
}

void Toolbar::build_buttons() {
    const int screen_width = _platform.stage().stage_width();
    button_leftx = 0;
    button_rightx = screen_width;
    auto entries =
        settingsXML ? settingsXML.root().child("menu_buttons").children("button") : std::vector<XmlNode>{};
    for (size_t i = 0; i < entries.size(); ++i) {
        const XmlNode& entry = entries[i];
        // Needs exactly "yes"; an entry with another value is passed over without a log line.
        if (entry.attribute("visible") != "yes") continue;
        const std::string name = entry.attribute("btn_name");
        const std::string submenu = entry.attribute("submenu");
        const std::string node = entry.attribute("submenu_node");
        // Only logs: each caller must follow it with `continue`.
        auto skip = [&](const std::string& why) {
            log_line("Toolbar: " + entry.where() + ": " + why + "; no button");
        };
        if (!_kinds.has(submenu)) {
            skip("no sub-menu kind \"" + submenu + "\" for " + (name.empty() ? "the button" : name));
            continue;
        }
        auto button = _platform.symbols().create_as<ToolbarBtn>(name);
        if (!button) {
            skip("the library has no symbol \"" + name + "\" for the button");
            continue;
        }
        // Each button symbol's missing parts are said once; the button works without them.
        if (_checked_symbols.insert(name).second)
            for (const char* part : {ToolbarBtn::BTN_NORMAL, ToolbarBtn::BTN_SELECTED, ToolbarBtn::BTN_DOWN,
                                     ToolbarBtn::BTN_TXT})
                if (!button->child_by_name(part))
                    log_line("Toolbar: the symbol " + name + " has no part " + part);
        auto sub = _kinds.create(submenu, _platform);
        if (!sub) {
            skip("the library has no symbol \"" + submenu + "\" for the sub-menu");
            continue;
        }
        // The language comes before init, so it is in place before the pictures start loading and
        // the captions are written.
        sub->setup_text(languageXML, language);
        sub->init(context, node);
        button->set_submenu_sprite(sub);
        button->set_name(name);
        // The number is the entry's place in the configuration, not in button_array: if the second
        // of three entries is hidden, the buttons get 0 and 2.
        button->set_btn_number(static_cast<int>(i));
        button->set_xml_id(node);
        if (auto* label = button->btn_txt())
            label->set_text(node.empty() ? "" : LanguageText::get(languageXML, node));
        place(*button, entry.attribute("align"));
        add_child(button);
        button_array.push_back(button);
    }
    btn_amount = static_cast<int>(button_array.size());
}

void Toolbar::place(ToolbarBtn& button, const std::string& align) {
    const double w = button.width();
    const int screen_width = _platform.stage().stage_width();
    // On a screen 1024 wide, with buttons 100 wide and a gap of 10, left-aligned ones go to x 10
    // and 120, right-aligned ones to 914 and 804, and a centred one to 462. An unknown alignment
    // gives x 0 and moves neither edge.
    if (align == "left") {
        int x = button_leftx + button_sepx;
        button.set_x(x);
        button_leftx = static_cast<int>(x + w);
    } else if (align == "right") {
        button_rightx = static_cast<int>(button_rightx - button_sepx - w);
        button.set_x(button_rightx);
    } else if (align == "centre") {
        button.set_x(static_cast<int>(screen_width / 2.0 - w / 2));
    } else {
        button.set_x(0);
    }
}

void Toolbar::setup_text(XmlDocument languageXML_, std::string language_) {
    languageXML = std::move(languageXML_);
    language = std::move(language_);
    // Sub-menus that are not attached are passed over here; openSubMenu hands them the current
    // language when they are next shown.
    if (current_submenu) current_submenu->setup_text(languageXML, language);
    for (auto& button : button_array)
        if (auto* label = button->btn_txt())
            label->set_text(button->xml_id().empty() ? "" : LanguageText::get(languageXML, button->xml_id()));
}

// [SECTION] movements

void Toolbar::show_open_sprite(bool open) {
    if (auto* o = find("btn_toolbar.btn_open_sprite")) o->set_visible(open);
    if (auto* c = find("btn_toolbar.btn_close_sprite")) c->set_visible(!open);
}

void Toolbar::move_to(double y, bool remove_submenu_at_end, const std::string& submenu_kind) {
    _move.kill();
    _target_y = y;
    // Traces the status as it stands, so callers set toolbar_status before they call.
    _platform.trace().emit("toolbar", {{"status", toolbar_status}, {"submenu", submenu_kind}, {"y", y}});
    TweenVars vars;
    vars.y = y;
    vars.ease = Ease::Linear;
    // Runs only if the tween reaches its end; a movement that replaces it must see to the sub-menu
    // itself.
    if (remove_submenu_at_end) vars.on_complete = [this] { remove_submenu(); };
    // shared_from_this needs the toolbar to be owned by a shared_ptr. The time is fixed, so speed
    // follows distance: the 85 pixels from closed to open run at 170 a second.
    _move = _platform.tweens().to(std::static_pointer_cast<DisplayObject>(shared_from_this()), MOVE_TIME,
                                  std::move(vars));
}

void Toolbar::closeToolbar() {
    for (auto& button : button_array) button->set_selected(false);
    show_open_sprite(false);
    if (dim_layer) dim_layer->remove_from_parent();
    // A close already under way (a chosen page closes the bar, then its load asks again) keeps
    // its movement: restarting it would slow it and trace a second close.
    const bool closing = toolbar_status == TOOLBAR_CLOSED && _target_y == CLOSED_Y;
    toolbar_status = TOOLBAR_CLOSED;
    // `closing` also holds for a bar at rest at CLOSED_Y, so Escape on a closed toolbar starts no
    // tween and adds no trace.
    if (!closing) move_to(CLOSED_Y, true, "");
    set_menu_open(false);
}

void Toolbar::set_menu_open(bool open) {
    if (open == _menu_open) return;
    // Changed before the event goes out, so a listener that asks menu_open() reads the new value.
    _menu_open = open;
    dispatch_event(Event(MENU_CHANGE));
}

void Toolbar::close_toolbar(Event& event) {
    event.stop_propagation();
    closeToolbar();
}

void Toolbar::open_without_submenu() {
    show_open_sprite(true);
    toolbar_status = TOOLBAR_OPEN;
    // A sub-menu still attached (a closing cut short) slides away with this opening and goes.
    move_to(OPEN_Y, current_submenu != nullptr, "");
    set_menu_open(false);
}

void Toolbar::remove_submenu() {
    if (!current_submenu) return;
    _submenu_pages.disconnect();
    // `leaving` keeps the sub-menu alive through its removal, and current_submenu is cleared
    // first, so a call back into the toolbar during cleanUp finds none attached.
    auto leaving = std::move(current_submenu);
    current_submenu = nullptr;
    leaving->cleanUp();
    leaving->remove_from_parent();
}

void Toolbar::show_dim_layer() {
    if (!dim_layer) {
        dim_layer = std::make_shared<Container>();
        dim_layer->set_name("dim_layer");
        auto rect = std::make_shared<Shape>();
        rect->begin_fill(Color{0, 0, 0, DIM_ALPHA});
        rect->draw_rect(0, 0, _platform.stage().stage_width(), _platform.stage().stage_height());
        rect->end_fill();
        dim_layer->add_child(rect);
    }
    // Index 0 puts the layer behind the buttons and the sub-menu, though the sub-menu was added
    // before it.
    add_child_at(dim_layer, 0);
}

void Toolbar::openSubMenu(std::shared_ptr<SubMenu> submenu) {
    if (!submenu) return;
    // The previous sub-menu goes at once, without a movement, and before current_submenu is
    // overwritten, since remove_submenu works on that field.
    remove_submenu();
    current_submenu = submenu;
    submenu->setup_text(languageXML, language);
    add_child(submenu);
    show_dim_layer();
    submenu->enableBtn();
    _submenu_pages = submenu->add_event_listener(NewPageEvent::NEW_PAGE, [this](Event&) { closeToolbar(); });
    show_open_sprite(true);
    toolbar_status = TOOLBAR_OPEN;
    const double top = submenu->bounds().y;
    // With a top of -170 the bar goes to 168, which leaves the sub-menu's upper edge 2 pixels
    // above the screen. The sub-menu must stay at the end of this movement, hence false.
    move_to(OPEN_Y - top - 2, false, submenu->kind_name());
    set_menu_open(true);
}

// [SECTION] keys and the end

void Toolbar::key(Event& event) {
    auto* k = event.as<KeyEvent>();
    if (!k) return;
    const std::string& name = k->name();
    if (name == "Escape") {
        closeToolbar();
        return;
    }
    // A sub-menu sliding away is still attached, so these keys stay held until the closing ends.
    // The immediate stop also silences later listeners on the stage itself, where the pages
    // listen.
    if (current_submenu &&
        (name == "Left" || name == "Right" || name == "Up" || name == "Down" || name == "Space"))
        event.stop_immediate_propagation();
}

void Toolbar::cleanUp() {
    closeToolbar();
    // closeToolbar may have started a tween that would remove the sub-menu at its end. Killing it
    // means that end never comes, so the position and the removal are done by hand below.
    _move.kill();
    set_y(CLOSED_Y);
    _target_y = CLOSED_Y;
    remove_submenu();
    _listeners.disconnect_all();
    for (auto& button : button_array) {
        button->cleanUp();
        // Reaches the sub-menus that were never opened too, since their pictures may still be
        // loading.
        if (auto& sub = button->submenu_sprite()) sub->dispose();
    }
    if (instance == this) instance = nullptr;
}

}  // namespace llyfr::book
