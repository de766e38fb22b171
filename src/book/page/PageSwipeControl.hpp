#pragma once
// The text layer of a story page: up to three text blocks lying on top of each other, stepped
// through one at a time by the page's two arrows or by dragging the page sideways. Going
// forward the current block slides away to the left and uncovers the next; going back the
// previous block slides in again. Stepping past the last block turns to the next page, before
// the first to the previous one; then the page itself is what moves. Each step is announced
// with "swipe0" ... "swipe3" (only arrows and the start raise them, never a drag), and the
// narration of the block that became current starts one second later.
//
// Drawn parts (library symbol "PageSwipeControl"): block clips `swipe_1` (uppermost) to
// `swipe_3`, each with two frames (1: current or passed, 2: still to come), a text field
// `bubble_txt` and a marks layer `highlight_sprite`.
//
// Drags are followed on every display tick. A drag starts once the pointer has moved more than
// START_PIXELS from the press; at the release it steps when it went further than STEP_PIXELS
// or when it was flicked faster than STEP_SPEED; otherwise the block springs back. The flick
// speed is measured in time, not ticks, so it is the same at any tick rate: the pointer's
// movement over the FLICK_WINDOW that ends at its last move, or 0 when that last move came
// more than FLICK_MEMORY before the release.
//
// Desktop keys: Right and Left act as releases on the forward and back arrows while the page
// steps by arrows or by dragging (Right not where the forward arrow leads nowhere); Space
// starts the current block's narration again.
//
// In the page tester (PageMode::Tester) there are no neighbours: the back arrow hides on block
// 1, the forward arrow once the step after the last block is reached (so that step, and what
// the description ties to it, can be tried), and no step turns the page or stops the other
// sounds. Narration is always heard at volume 1, whatever the settings and the switches say,
// and its file is read as "../../" + its path from the description's folder: page folders lie
// two levels below the book's root. A path that then leaves the book plays nothing (logged).
//
// Read-along helps, for a book that turns them on (book/settings/ReadAlong):
// - Word taps: a press and release on one word of the current block, the pointer never more
//   than WORD_TAP_PIXELS away from the press on either axis, plays that word from the block's
//   narration and marks it while it plays. Each word answers over its characters' boxes on
//   each of its lines, grown to at least WORD_MIN_SIZE on each side around their middle (and
//   only over the bubble, which takes the press); where grown boxes overlap, the word whose
//   own boxes are nearest wins. A tap stops the narration, also one still to start. A block
//   without word times takes no word taps. Each is traced as "word_tap".
// - Read to me (the store's auto_read on): when a block's narration has played to its end,
//   READ_STEP_DELAY later the layer steps forward as its arrow would; the step past the last
//   block is followed READ_TURN_DELAY later by the page turn. A block (or a page) without
//   narration, or whose narration cannot be loaded, pauses it; so does any touch on the page
//   or any key. It goes on when the child starts a block's narration (an arrow, its key,
//   Space, a drag that steps). While a menu is open the wait is held, and starts again from
//   nothing when the menu closes.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "book/description/PageDescription.hpp"
#include "book/navigation/IPageHolder.hpp"
#include "book/navigation/PageMode.hpp"
#include "platform/core/Connection.hpp"
#include "platform/display/Clip.hpp"
#include "platform/input/MotionTrail.hpp"
#include "platform/tween/Tweener.hpp"
#include "platform/xml/Xml.hpp"

namespace llyfr {
class Platform;
class Stage;
class TextField;
}  // namespace llyfr

namespace llyfr::book {

class GlobalVars;
class PageNodes;
class ReadAlong;
class VoiceOverControl;

// What the text layer needs of the page it sits on (PageSwipeControl::Owner).
class PageSwipeOwner {
public:
    virtual ~PageSwipeOwner() = default;
    // The page itself: it moves when the reader turns past either end.
    virtual Clip& owner_clip() = 0;
    // The turn arrows; null when the page has none.
    virtual Clip* owner_btn_left() = 0;
    virtual Clip* owner_btn_right() = 0;
    // Asks for another page (a travelling "new_page_event"). Seconds.
    virtual void change_page(const std::string& path, const std::string& transition, bool hide_toolbar = true,
                             Seconds trans_speed = 1) = 0;
    // The page, dragged sideways, is back at x 0 without turning (it sprang back, or the drag
    // was cancelled): nothing beside the display shows until the next drag.
    virtual void owner_at_rest() {}
};

// What the text layer keeps between ticks. The layer
// alone changes it; others read it through PageSwipeControl::state().
struct PageSwipeControlState {
    std::shared_ptr<Clip> swipe_1, swipe_2, swipe_3;
    PageSwipeOwner* page_swf = nullptr;
    PageNodes* page_nodes = nullptr;
    std::shared_ptr<const PageDescription> page_xml;
    GlobalVars* global_object = nullptr;
    bool play_voiceover = true;
    int text_amount = 0;
    int current_text = 0;
    int max_text = 1;
    int cancel_text = 0;
    // Pixels, design space.
    double start_x = 0;
    double dist_x = 0;
    double prev_x = 0;
    double obj_start_x = 0;
    // Pixels a second, positive leftwards: the flick speed (see PageSwipeControl::STEP_SPEED).
    double swipe_speed = 0;
    std::weak_ptr<DisplayObject> swiping_object;
    std::string swipe_dir = "swipe_static";
    double left_limit = 0;
    double right_limit = 0;
    bool disabled = false;
    bool tween_started = false;
    ScopedConnection voiceover_tween;
    std::unique_ptr<VoiceOverControl> sound_control;
};

class PageSwipeControl : public Clip, public ISwipeSwitches, private PageSwipeControlState {
public:
    using Owner = PageSwipeOwner;
    using State = PageSwipeControlState;

    // Step events, no payload; listeners may read them from the instance.
    static constexpr const char* SWIPE_0 = "swipe0";
    static constexpr const char* SWIPE_1 = "swipe1";
    static constexpr const char* SWIPE_2 = "swipe2";
    static constexpr const char* SWIPE_3 = "swipe3";
    static constexpr const char* SWIPE_STATIC = "swipe_static";
    static constexpr const char* SWIPE_LEFT = "swipe_left";
    static constexpr const char* SWIPE_RIGHT = "swipe_right";
    // Default vertical place of a block, pixels.
    static constexpr int default_y = 660;
    // Where a block that has been stepped past rests.
    static constexpr double AWAY_X = -888;
    // Drag thresholds: pixels, pixels, pixels a second (15 px in a tick at 30 ticks a second).
    static constexpr double START_PIXELS = 3;
    static constexpr double STEP_PIXELS = 300;
    static constexpr double STEP_SPEED = 450;
    // Seconds: the span a flick's speed is measured over, and how long a finger may rest
    // before lifting and still flick.
    static constexpr Seconds FLICK_WINDOW = 1.0 / 30;
    static constexpr Seconds FLICK_MEMORY = 0.1;
    // Seconds from a block becoming current to its narration.
    static constexpr double VOICEOVER_DELAY = 1;
    // Word taps: the most the pointer may move (pixels, each axis) and the least size of a
    // word's area (design pixels, each side).
    static constexpr double WORD_TAP_PIXELS = 3;
    static constexpr double WORD_MIN_SIZE = 44;
    // Read to me: seconds from a narration's end to the next step, and from the step past the
    // last block to the page turn.
    static constexpr Seconds READ_STEP_DELAY = 1.2;
    static constexpr Seconds READ_TURN_DELAY = 1.5;

    // `timeline`: the library symbol's; null makes a layer without blocks (logged by the caller).
    PageSwipeControl(Platform& platform, std::shared_ptr<const Timeline> timeline,
                     PageMode mode = PageMode::App);
    ~PageSwipeControl() override;
    const char* kind() const override { return "PageSwipeControl"; }

    // Starts the layer on `page`: lays out the description's texts, listens for drags and the
    // arrows, makes the first block current (the last one when the page was reached by
    // "slide_left") and schedules its narration. `page_nodes` and `global_vars` may be null
    // (no neighbours; narration and marks on). `page` must be owned by a shared_ptr.
    void init(Stage& stage, Owner& page, PageNodes* page_nodes,
              std::shared_ptr<const PageDescription> page_xml, GlobalVars* global_vars,
              bool play_voiceover = true, std::string trans = {});
    // The step a page with `text_count` text entries arrives on by the transition `trans`,
    // the one its start announces: 0, or the last block's when it comes back from the next page.
    static int arrival_step(int text_count, std::string_view trans);
    // Dragging off: presses and releases on the page are no longer heard.
    void disable_swipe();
    // Both arrows transparent; they are still heard (and so are their keys). While dragging is
    // on, a press on one begins a drag as anywhere; a release that ends a swipe is the swipe's.
    void alpha_arrows();
    // Both arrows hidden and no longer heard.
    void disable_arrows();
    // Abandons a touch in progress: the dragged object goes back to x 0 and the step at which
    // the touch began is restored, without narration. Nothing without a touch.
    void cancel_swipe();
    void highlights_on() override;
    void highlights_off() override;
    void voiceover_on() override;
    void voiceover_off() override;
    // Stops the narration and its pending start, and everything the layer listens to.
    void cleanUp();

    // The book's read-along helps; before init (null: none, as in the page tester).
    void use_read_along(ReadAlong* read_along) { _read_along = read_along; }
    // Whether reading to me may turn this page (not the end page: it never reads past it).
    void set_read_to_me_turns(bool turns) { _read_turns = turns; }
    // Is reading to me on for this page and not paused?
    bool reading_to_me() const;
    bool read_paused() const { return _read_paused; }
    // Is a step of reading to me waiting (also one held while a menu is open)?
    bool read_step_waiting() const { return _read_pending.has_value(); }
    // The word (from 0) of block `blk` (1 to 3) whose area holds `stage_point`; nothing when
    // none does.
    std::optional<int> word_at(int blk, Point stage_point) const;

    // Makes `value` the step counter; see the class notes. `narration`: schedule the current
    // block's narration; `event`: raise its step event.
    void calc_current_object(int value, bool narration = true, bool event = false);
    // Starts narration number `number` (from 0) of the description on block `block` (1 to 3).
    void check_voiceover(int number, int block);
    // The tester's narration prefix: its path is relative to the description's folder.
    static constexpr const char* TESTER_NARRATION_PREFIX = "../../";
    // A step back / forward, as the arrows and drags make them.
    void page_left();
    void page_right();

    // Is dragging on / are the arrows heard?
    bool swipe_enabled() const { return _swipe_on; }
    bool arrows_enabled() const { return _arrows_on; }

    const State& state() const { return *this; }

private:
    Clip* block(int k) const;
    TextField* bubble_txt(int k) const;
    std::shared_ptr<Container> highlight_sprite(int k) const;
    void show_frames(int a, int b, int c);
    void set_moving(DisplayObject* o);
    std::shared_ptr<DisplayObject> moving() const { return swiping_object.lock(); }
    double display_width() const;
    bool has_left();
    bool has_right();
    // Is there anything for a forward step: a page on the right or a block still to come?
    bool forward_leads_on();
    static bool is_page(const std::optional<std::string>& path);

    void lay_out_text();
    void listen_presses();
    void press(double x);
    void track(double x);
    void follow(double x);
    void release(double x);
    void stop_touch();
    void arrow_back();
    void arrow_forward();
    void update_arrows();
    void key(const std::string& name);
    void restart_narration();
    // The step of the forward arrow, for the arrow and for reading to me.
    void step_forward();
    void start_read_along();
    void word_press(Event& e);
    void word_release(Point p);
    void word_tap(int blk, int k);
    // The current block (1 to 3), or 0 before the first and after the last.
    int current_block() const;
    const VoiceOverEntry* voice_over(int number) const;
    void pause_reading();
    void resume_reading();
    // Waits `delay` (held while a menu is open), then steps forward (`turn`: the page).
    void schedule_read(Seconds delay, bool turn);
    void arm_read_wait();
    void read_step(bool turn);
    void narration_ended();
    void tween_x(const std::shared_ptr<DisplayObject>& o, double x, Seconds duration, Ease ease);

    Platform& _platform;
    const PageMode _mode;
    Stage* _stage = nullptr;
    bool _swipe_on = false;
    bool _arrows_on = false;
    bool _cleaned = false;
    // The pointer's x during a touch, on the scheduler's clock; what the flick speed needs and
    // no more.
    MotionTrail _trail;
    // Tick times come from tick counts; a time within a microsecond of another is the same.
    static constexpr Seconds TIME_EPS = 1e-6;
    ScopedConnection _press;
    ScopedConnection _release;
    ScopedConnection _claim;
    ScopedConnection _tick;
    ScopedConnection _keys;
    ConnectionSet _arrows;

    ReadAlong* _read_along = nullptr;
    bool _read_turns = true;
    bool _read_paused = false;
    struct ReadStep {
        Seconds delay;
        bool turn;
    };
    std::optional<ReadStep> _read_pending;
    ScopedConnection _read_wait;
    ConnectionSet _read_listeners;
    // A press that may become a word tap: its block, word and place.
    struct WordPress {
        int blk;
        int word;
        Point at;
    };
    std::optional<WordPress> _word_press_at;
    ScopedConnection _word_press;
    ScopedConnection _word_release;
    ScopedConnection _word_follow;
};

}  // namespace llyfr::book
