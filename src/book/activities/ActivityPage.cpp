/*
 * Gives the game pages their common parts: navigation back, restart, the congratulation window,
 * drag following and once-only logging. The constructor turns the window's answers into buttons; a
 * page then keeps its context, fills the texts and enables its buttons, in that order, because the
 * texts come from the kept language file. Each group of listeners has its own connection set, so
 * opening or closing the window leaves the back and restart buttons connected. Restarting is left
 * to the derived page through restart().
 */
#include "book/activities/ActivityPage.hpp"

#include "book/buttons/BasicButton.hpp"
#include "book/navigation/LanguageText.hpp"
#include "book/navigation/NewPageEvent.hpp"
#include "book/sound/SoundControl.hpp"
#include "platform/bundle/ConvertChild.hpp"
#include "platform/input/PointerEvent.hpp"
#include "platform/text/TextField.hpp"

namespace llyfr::book {

namespace {
const char* const WINDOW = "congratulation_window";
}

ActivityPage::ActivityPage(Platform& platform, std::shared_ptr<const Timeline> timeline, std::string type,
                           Window window, PageMode mode)
    : IPageHolder(std::move(timeline)),
      _platform(platform),
      _type(std::move(type)),
      _mode(mode),
      _sound_control(std::make_unique<SoundControl>(platform)) {
    set_name(_type);
    // The parameter `timeline` has already been moved into the base class, so the accessor is
    // asked instead. Without a timeline both answers stay null, and later code checks for that.
    if (!this->timeline() || window == Window::None) return;
    // The window's answers are plain clips of the artwork; they become buttons where they lie.
    _yes_btn = convert_child_as<BasicButton>(*this, std::string(WINDOW) + ".yes_btn", _type);
    _no_btn = convert_child_as<BasicButton>(*this, std::string(WINDOW) + ".no_btn", _type);
}

// Defined here because the header only forward-declares SoundControl, and its unique_ptr needs the
// complete type to destroy it.
ActivityPage::~ActivityPage() = default;

void ActivityPage::change_page(const std::string& path, const std::string& transition, bool hide_toolbar) {
    NewPageEvent request(NewPageEvent::NEW_PAGE, NewPageObject(path, transition, hide_toolbar), true);
    dispatch_event(request);
}

// [SECTION] init

void ActivityPage::keep_context(const PageContext& context) {
    _asset_swf = context.asset_swf;
    _page_xml = context.page_xml;
    _language = context.language;
    _langXML = context.langXML;
    // Only a page that has a description is logged here. back_clicked treats a missing description
    // and an empty back_page alike.
    if (_page_xml && _page_xml->page().back_page.empty())
        log_once("init", _page_xml->source_name() + ":" + std::to_string(_page_xml->page().line) +
                             ": the page names no back_page; the back button does nothing");
}

void ActivityPage::fill_window_texts() {
    struct Text {
        const char* path;
        const char* key;
    } texts[] = {
        {"congratulation_window.congratulation_title", "congratulation_title"},
        {"congratulation_window.congratulation_text", "congratulation_text"},
    };
    for (auto& t : texts) {
        if (auto* field = find_as<TextField>(t.path))
            field->set_html_text(LanguageText::get(_langXML, t.key), t.key);
        else
            log_once("init", std::string("the symbol has no text field ") + t.path);
    }
    for (auto& [button, key] : {std::pair{_yes_btn.get(), "yes_btn"}, std::pair{_no_btn.get(), "no_btn"}}) {
        if (!button) continue;  // converting it has logged
        if (TextField* label = button->btn_txt())
            label->set_html_text(LanguageText::get(_langXML, key), key);
        else
            log_once("init", std::string("the button ") + key + " has no label btn_txt");
    }
}

void ActivityPage::enable_buttons() {
    // Dropping the old listeners first keeps a second call from making one release act twice.
    _button_listeners.disconnect_all();
    struct Wiring {
        const char* name;
        void (ActivityPage::*on_release)();
    } wiring[] = {{"btn_back", &ActivityPage::back_clicked},
                  {"reset_button", &ActivityPage::button_reset_game}};
    for (auto& w : wiring) {
        DisplayObject* button = child_by_name(w.name);
        if (!button) {
            log_once("enable_buttons", std::string("the symbol has no ") + w.name);
            continue;
        }
        button->set_use_hand_cursor(true);
        // The handler is copied because `w` refers to a local array that is gone by the time a
        // release arrives.
        auto handler = w.on_release;
        _button_listeners += button->add_event_listener(pointer::UP, [this, handler](Event& e) {
            e.stop_propagation();
            (this->*handler)();
        });
    }
}

void ActivityPage::disable_buttons() { _button_listeners.disconnect_all(); }

// [SECTION] the window

void ActivityPage::show_congratulation() {
    // Sound and trace come before the window is looked up, so a win is heard and recorded even on
    // a symbol without the window. In that case _window_open stays as it was.
    _sound_control->play_sound_by_name(WIN_SOUND);
    trace("game_won", {{"type", _type}});
    auto* window = child_by_name(WINDOW);
    if (!window) {
        log_once("show_congratulation", std::string("the symbol has no ") + WINDOW);
        return;
    }
    // The window may be shown again without having been closed; stale listeners would then answer
    // each click twice.
    _window_listeners.disconnect_all();
    raise_to_top(window);
    for (auto& b : {_yes_btn, _no_btn})
        if (b) b->enableBtn();
    window->set_visible(true);
    window->set_mouse_enabled(true);
    if (auto* c = window->as_container()) c->set_mouse_children(true);
    _window_open = true;

    // "Yes" runs only restart(). Nothing in this handler hides the window or clears _window_open,
    // so that is up to the page's restart.
    if (_yes_btn)
        _window_listeners += _yes_btn->add_event_listener(ButtonClicked::BUTTON_CLICKED,
                                                          [this](Event&) { button_reset_game(); });
    if (_no_btn)
        _window_listeners += _no_btn->add_event_listener(ButtonClicked::BUTTON_CLICKED,
                                                         [this](Event&) { button_close_congratulation(); });
    if (DisplayObject* backdrop = find("congratulation_window.warning_bg"))
        _window_listeners += backdrop->add_event_listener(pointer::TAP, [this](Event& e) {
            e.stop_propagation();
            close_congratulation();
        });
}

void ActivityPage::close_congratulation() {
    _window_listeners.disconnect_all();
    for (auto& b : {_yes_btn, _no_btn})
        if (b) b->disableBtn();
    if (auto* window = child_by_name(WINDOW)) {
        window->set_visible(false);
        window->set_mouse_enabled(false);
        if (auto* c = window->as_container()) c->set_mouse_children(false);
    }
    _window_open = false;
}

void ActivityPage::back_clicked() {
    const std::string back = _page_xml ? _page_xml->page().back_page : std::string();
    if (back.empty()) return;  // logged at init
    change_page(back, NewPageObject::INSTANT, true);
}

void ActivityPage::follow_drag(std::function<void()> each_tick, std::function<void(Point)> released) {
    _drag_tick = _platform.scheduler().on_tick(std::move(each_tick));
    // The release is taken from the platform's input, not from the piece, so it arrives even when
    // the pointer has left the piece. Neither callback is dropped here; stop_following_drag does
    // that.
    _drag_end = _platform.input().on_pointer_up(
        [released = std::move(released)](const PointerEvent& e) { released(e.stage_point()); });
}

void ActivityPage::stop_following_drag() {
    _drag_tick.disconnect();
    _drag_end.disconnect();
}

void ActivityPage::trace_scattered_piece(int number, Point at, Point size, Point home) {
    trace("piece_scattered", {{"piece", number},
                              {"x", at.x},
                              {"y", at.y},
                              {"width", size.x},
                              {"height", size.y},
                              {"home_x", home.x},
                              {"home_y", home.y}});
}

void ActivityPage::clean_up_activity() {
    stop_following_drag();
    // disable_buttons is not virtual, so this drops only the listeners held by this class. A page
    // with its own set must drop that itself, as DrawPage::cleanUp does.
    disable_buttons();
    _window_listeners.disconnect_all();
    for (auto& b : {_yes_btn, _no_btn})
        if (b) b->cleanUp();
}

void ActivityPage::log_once(const std::string& step, const std::string& text) {
    // Step and text together form the key, so the same text under two steps is logged twice. A
    // line reads like "type: [init] text".
    _logged(step + text, _type + ": [" + step + "] " + text);
}

void ActivityPage::trace(std::string_view event, std::initializer_list<TraceField> fields) {
    _platform.trace().emit(event, fields);
}

}  // namespace llyfr::book
