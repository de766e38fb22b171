#pragma once
// What the game pages share: a page made on its library symbol's timeline (the symbol is named
// after the page type), so its drawn parts exist before init; the back and restart buttons, the
// congratulation window and its answers, the window's texts from the language file, and the
// page's own sound player.
//
// Drawn parts: `btn_back` and `reset_button` (a release on them goes back or restarts, whatever
// state the game is in), `congratulation_window` with the text fields `congratulation_title`
// and `congratulation_text`, the clips `yes_btn` and `no_btn`, which become BasicButtons in
// place (their label is `btn_txt`), and the backdrop `warning_bg`. A part the symbol lacks is
// logged once and skipped.
//
// The window: opening plays "jigsaw_win_sfx", raises the window above everything of the page
// and enables "Yes" and "No"; "Yes" restarts the game, "No" and a tap on the backdrop close the
// window and leave the finished game as it is.

#include <functional>
#include <memory>
#include <string>

#include "book/navigation/IPageHolder.hpp"
#include "book/navigation/PageMode.hpp"
#include "platform/Platform.hpp"
#include "platform/bundle/SymbolSpace.hpp"
#include "platform/core/Connection.hpp"
#include "platform/log/Log.hpp"

namespace llyfr::book {

class BasicButton;
class SoundControl;

class ActivityPage : public IPageHolder {
public:
    static constexpr const char* WIN_SOUND = "jigsaw_win_sfx";

    // Does the page's symbol hold the congratulation window (the games do, the jigsaw and the
    // drawing page do not)?
    enum class Window { Congratulation, None };

    // `type`: the page type, which names the page in log lines and traces. `timeline`: the
    // library symbol's; null makes a page without drawn parts. `mode`: in the tester, the pages
    // speak prompts of their own at their start.
    ActivityPage(Platform& platform, std::shared_ptr<const Timeline> timeline, std::string type,
                 Window window = Window::Congratulation, PageMode mode = PageMode::App);
    ~ActivityPage() override;

    // A page of class T (constructed as T(platform, mode, timeline)) on the library symbol
    // `symbol`; when the library lacks it, one log line and a page without drawn parts, which
    // still runs.
    template <class T>
    static std::shared_ptr<IPageHolder> create(Platform& platform, const char* symbol,
                                               PageMode mode = PageMode::App);

    // Raises a travelling "new_page_event" for `path` (seconds: the transition's default).
    void change_page(const std::string& path, const std::string& transition, bool hide_toolbar = true);

    bool window_open() const { return _window_open; }
    // The window's answers (null where the symbol lacks them); valid while the page lives.
    BasicButton* yes_btn() const { return _yes_btn.get(); }
    BasicButton* no_btn() const { return _no_btn.get(); }
    SoundControl& sound_control() { return *_sound_control; }

protected:
    // [SECTION] steps of init, in the order the pages take them
    // Keeps what the page reads of the context: the bundle, the description, the texts.
    void keep_context(const PageContext& context);
    // The window's four texts from the language file.
    void fill_window_texts();
    // Listens for releases on btn_back (back_clicked) and reset_button (button_reset_game).
    void enable_buttons();
    void disable_buttons();

    // [SECTION] the window
    void show_congratulation();
    // Hidden, deaf, its answers disabled and its listeners dropped; the board stays as it is.
    void close_congratulation();
    void button_close_congratulation() { close_congratulation(); }
    void button_reset_game() { restart(); }
    // The page's own restart: reset_game, reset_jigsaw.
    virtual void restart() = 0;

    // A release on btn_back: the description's back page, at once, the toolbar closed; nothing
    // when the description names none (logged once).
    void back_clicked();

    // [SECTION] dragging a piece
    // While a piece is dragged: `each_tick` on every display tick, and `released` with the stage
    // point of the next release wherever it is, also off the piece or on a button that stops it.
    void follow_drag(std::function<void()> each_tick, std::function<void(Point)> released);
    void stop_following_drag();
    // One "piece_scattered" line, all in stage coordinates: where piece `number` lies, its size
    // and its home.
    void trace_scattered_piece(int number, Point at, Point size, Point home);

    // What every page's cleanUp drops: the buttons', the window's and a drag's listeners.
    void clean_up_activity();

    // Logs `text` once per page, under the page type's name and the step's.
    void log_once(const std::string& step, const std::string& text);
    void trace(std::string_view event, std::initializer_list<TraceField> fields);

    Platform& _platform;
    const std::string _type;
    const PageMode _mode;
    std::shared_ptr<Clip> _asset_swf;
    std::shared_ptr<const PageDescription> _page_xml;
    std::string _language;
    XmlDocument _langXML;

private:
    std::shared_ptr<BasicButton> _yes_btn, _no_btn;
    std::unique_ptr<SoundControl> _sound_control;
    ConnectionSet _button_listeners;
    ConnectionSet _window_listeners;
    ScopedConnection _drag_tick, _drag_end;
    bool _window_open = false;
    LogOnce _logged;
};

template <class T>
std::shared_ptr<IPageHolder> ActivityPage::create(Platform& platform, const char* symbol, PageMode mode) {
    if (auto made = platform.symbols().create_as<T>(symbol, platform, mode)) return made;
    log_line(std::string(symbol) + ": the library has no symbol " + symbol +
             "; the page has no back or restart button and no window");
    return std::make_shared<T>(platform, mode, nullptr);
}

}  // namespace llyfr::book
