#include "book/page/PageSwipeControl.hpp"

#include <algorithm>
#include <cmath>

#include "book/navigation/NewPageObject.hpp"
#include "book/navigation/PageNodes.hpp"
#include "book/settings/GlobalVars.hpp"
#include "book/settings/ReadAlong.hpp"
#include "book/sound/VoiceOverControl.hpp"
#include "book/text/HighlightStamps.hpp"
#include "platform/Platform.hpp"
#include "platform/core/Assert.hpp"
#include "platform/files/PathGuard.hpp"
#include "platform/input/PointerEvent.hpp"
#include "platform/log/Log.hpp"
#include "platform/text/TextField.hpp"

namespace llyfr::book {

namespace {
const char* const STEP_EVENTS[4] = {PageSwipeControl::SWIPE_0, PageSwipeControl::SWIPE_1,
                                    PageSwipeControl::SWIPE_2, PageSwipeControl::SWIPE_3};
}  // namespace

PageSwipeControl::PageSwipeControl(Platform& platform, std::shared_ptr<const Timeline> timeline,
                                   PageMode mode)
    : Clip(std::move(timeline)), _platform(platform), _mode(mode) {
    sound_control = std::make_unique<VoiceOverControl>(platform);
    set_name("PageSwipeControl");
    auto find = [this](const char* name) {
        return std::dynamic_pointer_cast<Clip>(shared_child(child_by_name(name)));
    };
    swipe_1 = find("swipe_1");
    swipe_2 = find("swipe_2");
    swipe_3 = find("swipe_3");
}

PageSwipeControl::~PageSwipeControl() = default;

// [SECTION] parts

Clip* PageSwipeControl::block(int k) const {
    switch (k) {
        case 1:
            return swipe_1.get();
        case 2:
            return swipe_2.get();
        case 3:
            return swipe_3.get();
        default:
            return nullptr;
    }
}

TextField* PageSwipeControl::bubble_txt(int k) const {
    Clip* b = block(k);
    return b ? dynamic_cast<TextField*>(b->child_by_name("bubble_txt")) : nullptr;
}

std::shared_ptr<Container> PageSwipeControl::highlight_sprite(int k) const {
    Clip* b = block(k);
    if (!b) return nullptr;
    auto* layer = b->child_by_name("highlight_sprite");
    return layer && layer->as_container() ? std::static_pointer_cast<Container>(b->shared_child(layer))
                                          : nullptr;
}

void PageSwipeControl::show_frames(int a, int b, int c) {
    int frames[3] = {a, b, c};
    for (int k = 1; k <= 3; ++k)
        if (Clip* blk = block(k); blk && blk->total_frames() >= frames[k - 1])
            blk->goto_and_stop(frames[k - 1]);
}

void PageSwipeControl::set_moving(DisplayObject* o) {
    swiping_object = o ? o->weak_from_this() : std::weak_ptr<DisplayObject>();
}

double PageSwipeControl::display_width() const {
    return _stage ? _stage->stage_width() : Stage::DESIGN_WIDTH;
}

bool PageSwipeControl::is_page(const std::optional<std::string>& path) {
    return path && !path->empty() && *path != "null";
}

bool PageSwipeControl::has_left() { return page_nodes && is_page(page_nodes->get_left_page()); }
bool PageSwipeControl::has_right() { return page_nodes && is_page(page_nodes->get_right_page()); }

// [SECTION] start

void PageSwipeControl::init(Stage& stage, Owner& page, PageNodes* nodes,
                            std::shared_ptr<const PageDescription> description, GlobalVars* global_vars,
                            bool voiceover, std::string trans) {
    LLYFR_ASSERT(description, "PageSwipeControl::init: pass the page's description (an empty one for none)");
    LLYFR_ASSERT(
        !page.owner_clip().weak_from_this().expired(),
        "PageSwipeControl::init: make the page with std::make_shared; the layer follows it when it moves");
    _stage = &stage;
    page_swf = &page;
    page_nodes = _mode == PageMode::Tester ? nullptr : nodes;
    page_xml = description ? std::move(description) : std::make_shared<const PageDescription>();
    global_object = global_vars;
    play_voiceover = voiceover;
    _cleaned = false;
    for (Clip* arrow : {page.owner_btn_left(), page.owner_btn_right()})
        if (arrow) arrow->set_alpha(1);
    disabled = false;

    lay_out_text();
    listen_presses();

    if (trans == NewPageObject::SLIDE_LEFT) {
        // Back from the next page: its last block is the current one.
        auto away = [](const std::shared_ptr<Clip>& b) {
            if (b) b->set_x(AWAY_X);
        };
        if (swipe_3 && swipe_3->visible()) {
            away(swipe_1);
            away(swipe_2);
        } else if (swipe_2 && swipe_2->visible()) {
            away(swipe_1);
        }
    }
    current_text = max_text - 1 - arrival_step(text_amount, trans);
    calc_current_object(current_text, true, true);

    Clip* left = page.owner_btn_left();
    Clip* right = page.owner_btn_right();
    if (left && right) {
        Clip& p = page.owner_clip();
        if (left->parent() == &p) p.raise_to_top(left);
        if (right->parent() == &p) p.raise_to_top(right);
        // While the page drags, a press on an arrow begins a drag as anywhere on the page; it is
        // a tap on the arrow only if it never moves far enough to become a swipe.
        auto press = [this](Event& e) {
            if (!_swipe_on) e.stop_propagation();
        };
        // A release that ends a swipe is the swipe's to judge (it claimed it), even over an
        // arrow: a forward swipe ending on the invisible back arrow must not step back.
        auto ends_swipe = [](Event& e) {
            e.stop_propagation();
            auto* p = e.as<PointerEvent>();
            return p && p->drag_claimed();
        };
        _arrows += left->add_event_listener(pointer::DOWN, press);
        _arrows += right->add_event_listener(pointer::DOWN, press);
        _arrows += left->add_event_listener(pointer::UP, [this, ends_swipe](Event& e) {
            if (!ends_swipe(e)) arrow_back();
        });
        _arrows += right->add_event_listener(pointer::UP, [this, ends_swipe](Event& e) {
            if (!ends_swipe(e)) arrow_forward();
        });
        _arrows_on = true;
    }
    // Hidden where there is nothing to step to. On a page without a right neighbour the
    // forward arrow shows while a later block exists: hidden from the start it would leave
    // those blocks unreachable, shown on the last block it would slide that text into nothing.
    update_arrows();

    _keys = stage.add_event_listener(key::DOWN, [this](Event& e) {
        if (auto* k = e.as<KeyEvent>()) key(k->name());
    });
    start_read_along();
}

int PageSwipeControl::arrival_step(int text_count, std::string_view trans) {
    // Back from the next page: the last block. A page without blocks arrives on its one step
    // either way; standing before a first block it does not have, it would show what that
    // step sets (its language frames, say) only after a forward press.
    if (trans == NewPageObject::SLIDE_LEFT && text_count >= 1 && text_count <= 3) return text_count - 1;
    return 0;
}

void PageSwipeControl::lay_out_text() {
    const auto& texts = page_xml->texts();
    const int n = static_cast<int>(texts.size());
    text_amount = n;
    const bool shown = n >= 1 && n <= 3;
    for (int k = 1; k <= 3; ++k) {
        Clip* b = block(k);
        if (!b) continue;
        const bool has = shown && k <= n;
        b->set_visible(has);
        if (has) {
            const TextEntry& entry = texts[static_cast<size_t>(k - 1)];
            if (TextField* tf = bubble_txt(k))
                tf->set_html_text(entry.text, page_xml->source_name() + ":" + std::to_string(entry.line));
        }
        int y = default_y;
        if (k <= n && texts[static_cast<size_t>(k - 1)].pos_y) y = *texts[static_cast<size_t>(k - 1)].pos_y;
        b->set_y(y);
    }
    current_text = shown ? n : 0;
    max_text = current_text + 1;
    calc_current_object(current_text, true, false);
}

// [SECTION] steps

void PageSwipeControl::calc_current_object(int value, bool narration, bool event) {
    current_text = value;
    voiceover_tween.disconnect();
    const int s = max_text - 1 - current_text;
    switch (s) {
        case 0:
            set_moving(swipe_1.get());
            show_frames(1, 2, 2);
            break;
        case 1:
            set_moving(swipe_2.get());
            show_frames(1, 1, 2);
            break;
        case 2:
            set_moving(swipe_3.get());
            show_frames(1, 1, 1);
            break;
        default:
            break;
    }
    // Nothing is scheduled or raised once the page has been cleaned up: a step that asked for
    // another page returns here after the page loader has already torn this one down.
    if (!_cleaned) {
        // A word tapped before its narration has started plays at once.
        if (s >= 0 && s < text_amount && s <= 2 && _read_along && _read_along->options().word_tap)
            if (auto* vo = voice_over(s); vo && !vo->object_path.empty())
                sound_control->preload(vo->object_path);
        if (s >= 0 && s <= 2 && narration)
            voiceover_tween =
                _platform.scheduler().call_later(VOICEOVER_DELAY, [this, s] { check_voiceover(s, s + 1); });
        if (s >= 0 && s <= 3 && event) {
            _platform.trace().emit("text_step", {{"step", STEP_EVENTS[s]}});
            dispatch_event(Event(STEP_EVENTS[s]));
        }
    }
    // Reading to me, a step past the last block leads on to the next page.
    if (!_cleaned && event && s == std::clamp(text_amount, 0, 3) && text_amount >= 1 && text_amount <= 3 &&
        reading_to_me())
        schedule_read(READ_TURN_DELAY, true);
    if (current_text == 0 || current_text == max_text) {
        show_frames(1, 1, 1);
        if (page_swf) set_moving(&page_swf->owner_clip());
    }
}

void PageSwipeControl::check_voiceover(int number, int blk) {
    voiceover_tween.release();
    if (_cleaned || !page_xml || number < 0) return;
    const VoiceOverEntry* found = voice_over(number);
    if (!found) {
        // A block, or a page without blocks, that has nothing to read: reading to me waits
        // for the child.
        const bool blocks = text_amount >= 1 && text_amount <= 3;
        if (reading_to_me() && (!blocks || number < text_amount)) pause_reading();
        return;
    }
    const auto& vo = *found;
    std::string path = vo.object_path;
    if (_mode == PageMode::Tester) {
        // From the description's folder, which lies two levels below the book's root.
        const std::string& source = page_xml->source_name();
        const auto slash = source.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : source.substr(0, slash + 1);
        auto from_root = normalise_relative_path(folder + TESTER_NARRATION_PREFIX + vo.object_path);
        if (!from_root) {
            log_line(source + ":" + std::to_string(vo.line) + ": voice_over object_path: \"" +
                     TESTER_NARRATION_PREFIX + vo.object_path + "\" from " +
                     (folder.empty() ? std::string("the tester's folder") : folder) +
                     " leaves the book; no narration");
            return;
        }
        path = *from_root;
    }
    // The tester always lets the narration be heard: its author is listening for it.
    const bool audible = _mode == PageMode::Tester ||
                         ((global_object ? global_object->text_voiceover() : true) && play_voiceover);
    const bool marks = global_object ? global_object->text_hightlight() : true;
    TextField* tf = bubble_txt(blk);
    auto layer = highlight_sprite(blk);
    if (tf && layer) layer->set_position(tf->x(), tf->y());
    std::shared_ptr<TextField> field;
    if (tf) field = std::static_pointer_cast<TextField>(block(blk)->shared_child(tf));
    sound_control->setup_voice_over(path, layer, field, vo.stamp_times, audible ? 1 : 0, marks);
}

void PageSwipeControl::tween_x(const std::shared_ptr<DisplayObject>& o, double x, Seconds duration,
                               Ease ease) {
    if (!o) return;
    TweenVars v;
    v.x = x;
    v.ease = ease;
    if (x == 0 && page_swf && o.get() == &page_swf->owner_clip())
        v.on_complete = [this, alive = weak_from_this()] {
            if (!alive.expired() && !_cleaned && page_swf) page_swf->owner_at_rest();
        };
    _platform.tweens().to(o, duration, v);
}

void PageSwipeControl::page_left() {
    // The tester leaves the page's other sounds playing: the step is all that is tried.
    if (_mode == PageMode::App) _platform.audio().stop_all();
    calc_current_object(current_text, true, false);
    auto o = moving();
    const double x = o ? o->x() : 0;
    if (current_text == max_text) {
        disabled = true;
        auto left = page_nodes ? page_nodes->get_left_page() : std::nullopt;
        // The request's toolbar flag is the slide distance in thousands of pixels, as the
        // book has always computed it: any distance hides the toolbar, none (the page was not
        // dragged) leaves it as it is. The slide itself keeps its default second.
        const bool hide_toolbar = std::abs(x) / 1000 != 0;
        if (is_page(left) && page_swf)
            page_swf->change_page(*left, NewPageObject::SLIDE_LEFT, hide_toolbar, 1);
        return;
    }
    tween_x(o, 0, std::abs(x) / 1000, Ease::BounceOut);
}

void PageSwipeControl::page_right() {
    if (_mode == PageMode::App) _platform.audio().stop_all();
    calc_current_object(current_text, true, false);
    auto o = moving();
    const double x = o ? o->x() : 0;
    const bool page_moves = current_text == 0 || current_text == max_text;
    double target = page_moves ? -display_width() : AWAY_X;
    const Seconds duration = std::abs(target + x) / 1000;
    if (current_text == 0) {
        disabled = true;
        auto right = page_nodes ? page_nodes->get_right_page() : std::nullopt;
        // As for a back turn: the distance figure stands in for the toolbar flag.
        const bool hide_toolbar = duration != 0;
        if (is_page(right) && page_swf)
            page_swf->change_page(*right, NewPageObject::SLIDE_RIGHT, hide_toolbar, 1);
        return;
    }
    // A drag that began backwards on the first block and ended far forwards moves the page
    // itself; sliding it off to the left would leave a dead picture on screen. It comes back.
    if (current_text == max_text) target = 0;
    current_text -= 1;
    tween_x(o, target, duration, Ease::BounceOut);
}

// [SECTION] arrows

void PageSwipeControl::arrow_back() {
    resume_reading();
    sound_control->stop_voiceover();
    const int cap = has_left() ? max_text : max_text - 1;
    current_text = std::min(current_text + 1, cap);
    page_left();
    calc_current_object(current_text, true, true);
    update_arrows();
}

void PageSwipeControl::arrow_forward() {
    resume_reading();
    step_forward();
}

void PageSwipeControl::step_forward() {
    sound_control->stop_voiceover();
    if (!has_right() && current_text == 0) current_text = 1;
    page_right();
    calc_current_object(current_text, true, true);
    update_arrows();
}

void PageSwipeControl::update_arrows() {
    if (!page_swf || _cleaned) return;
    if (Clip* left = page_swf->owner_btn_left())
        left->set_visible(!(current_text == max_text - 1 && !has_left()));
    if (Clip* right = page_swf->owner_btn_right()) right->set_visible(forward_leads_on());
}

bool PageSwipeControl::forward_leads_on() {
    // The tester steps on to what follows the last block (current_text 0), where its page
    // stays; the app goes there only when it can turn on from it.
    if (_mode == PageMode::Tester) return current_text > 0;
    // current_text above 1: a block after the current one (or, before the first, block 1).
    return has_right() || current_text > 1;
}

void PageSwipeControl::alpha_arrows() {
    if (!page_swf) return;
    for (Clip* arrow : {page_swf->owner_btn_left(), page_swf->owner_btn_right()})
        if (arrow) arrow->set_alpha(0);
}

void PageSwipeControl::disable_arrows() {
    _arrows.disconnect_all();
    _arrows_on = false;
    if (!page_swf) return;
    for (Clip* arrow : {page_swf->owner_btn_left(), page_swf->owner_btn_right()})
        if (arrow) arrow->set_visible(false);
}

// [SECTION] touch and drag

void PageSwipeControl::listen_presses() {
    if (!page_swf) return;
    _swipe_on = true;
    _press = page_swf->owner_clip().add_event_listener(pointer::DOWN, [this](Event& e) {
        if (auto* p = e.as<PointerEvent>()) press(p->stage_x());
    });
}

void PageSwipeControl::disable_swipe() {
    _swipe_on = false;
    _press.disconnect();
    stop_touch();
}

void PageSwipeControl::stop_touch() {
    _tick.disconnect();
    _release.disconnect();
    _claim.disconnect();
}

void PageSwipeControl::press(double x) {
    if (disabled || !_stage) return;
    tween_started = true;
    start_x = x;
    prev_x = x;
    dist_x = 0;
    swipe_speed = 0;
    // The speed is counted from this touch's positions only, never from an earlier one's.
    _trail.clear();
    _trail.add(_platform.scheduler().now(), x);
    swipe_dir = SWIPE_STATIC;
    cancel_text = current_text;
    _tick = _platform.scheduler().on_tick([this] { follow(_platform.input().pointer_position().x); });
    // Heard wherever the finger ends, also on a button that stops the release: a drag that
    // missed its release would go on following a pointer that nothing presses.
    _release = _platform.input().on_pointer_up([this](const PointerEvent& e) { release(e.stage_x()); });
    // A release that ends a swipe (also one recognised only at the release point) belongs to
    // the swipe: buttons and arrows under the finger leave it alone.
    _claim = _platform.input().claim_drag(
        [this](Point p) { return swipe_dir != SWIPE_STATIC || std::abs(start_x - p.x) > START_PIXELS; });
}

void PageSwipeControl::track(double x) {
    const Seconds now = _platform.scheduler().now();
    _trail.add(now, x);
    // What the speed needs: the window before the last move, for as long as that move counts.
    _trail.forget_before(now - FLICK_MEMORY - FLICK_WINDOW);
    // Against the position the pointer held when the window began: at tick rates under 30 a
    // second, a line from the tick before would make a quick last move look slow.
    const Seconds last = _trail.last_change();
    swipe_speed =
        now - last > FLICK_MEMORY + TIME_EPS
            ? 0
            : (_trail.held_at(last - FLICK_WINDOW + TIME_EPS) - _trail.held_at(last)) / FLICK_WINDOW;
}

void PageSwipeControl::follow(double x) {
    track(x);
    dist_x = start_x - x;
    if (swipe_dir == SWIPE_STATIC) {
        if (std::abs(dist_x) <= START_PIXELS) {
            prev_x = x;
            return;
        }
        sound_control->stop_voiceover();
        int step = current_text;
        if (dist_x > 0) {
            swipe_dir = SWIPE_LEFT;
            left_limit = has_right() ? -display_width() : 0;
        } else {
            swipe_dir = SWIPE_RIGHT;
            if (!has_left()) {
                right_limit = 0;
                step = std::min(current_text + 1, max_text - 1);
            } else {
                right_limit = display_width();
                step = std::min(current_text + 1, max_text);
            }
        }
        calc_current_object(step, true, false);
        auto o = moving();
        // A block still bouncing into place stops there and follows the finger instead.
        if (o) _platform.tweens().kill_tweens_of(static_cast<DisplayObject*>(o.get()));
        obj_start_x = o ? o->x() : 0;
    }
    prev_x = x;
    double nx = obj_start_x - dist_x;
    if (current_text == 0 || current_text == max_text) {
        nx = std::max(nx, left_limit);
        nx = std::min(nx, right_limit);
    } else {
        nx = std::clamp(nx, AWAY_X, 0.0);
    }
    if (auto o = moving()) o->set_x(nx);
}

void PageSwipeControl::release(double x) {
    tween_started = false;
    stop_touch();
    // The release point counts like one more tick: a drag whose last movement and release
    // arrive together is judged by where the finger left the glass. The speed is the one over
    // the last window of movement, so a finger that stops a tick before lifting still flicks,
    // and one that rested on the glass first does not.
    follow(x);
    if (swipe_dir == SWIPE_STATIC) return;
    const bool forward = dist_x > STEP_PIXELS || swipe_speed > STEP_SPEED;
    // Forward from the last block of a page with nothing on its right leads nowhere: the text
    // would slide away into nothing. Such a drag springs back, as the arrow and its key do nothing.
    if (forward && forward_leads_on()) {
        resume_reading();
        page_right();
    } else if (forward) {
        auto o = moving();
        tween_x(o, 0, o ? std::abs(o->x()) / 1000 : 0, Ease::QuadOut);
    } else if (dist_x < -STEP_PIXELS || swipe_speed < -STEP_SPEED) {
        resume_reading();
        page_left();
    } else {
        auto o = moving();
        tween_x(o, 0, o ? std::abs(o->x()) / 1000 : 0, Ease::QuadOut);
    }
    calc_current_object(current_text, true, false);
}

void PageSwipeControl::cancel_swipe() {
    if (!tween_started) return;
    stop_touch();
    if (_swipe_on && !_press.connected()) listen_presses();
    swipe_dir = SWIPE_STATIC;
    tween_started = false;
    if (auto o = moving()) {
        _platform.tweens().kill_tweens_of(static_cast<DisplayObject*>(o.get()));
        o->set_x(0);
        if (page_swf && o.get() == &page_swf->owner_clip()) page_swf->owner_at_rest();
    }
    calc_current_object(cancel_text, false, false);
}

// [SECTION] keys

void PageSwipeControl::key(const std::string& name) {
    if (_cleaned) return;
    pause_reading();
    if (disabled || tween_started) return;
    const bool steps = _arrows_on || _swipe_on;
    if (name == "Right" && steps) {
        // As the hidden arrow: nothing further forward, nothing to do.
        if (forward_leads_on()) arrow_forward();
    } else if (name == "Left" && steps) {
        arrow_back();
    } else if (name == "Space") {
        restart_narration();
    }
}

void PageSwipeControl::restart_narration() {
    const int s = max_text - 1 - current_text;
    if (s < 0 || s >= text_amount || s > 2) return;
    voiceover_tween.disconnect();
    sound_control->stop_voiceover();
    resume_reading();
    check_voiceover(s, s + 1);
}

// [SECTION] switches and clean-up

void PageSwipeControl::highlights_on() { sound_control->highlights_visible(true); }
void PageSwipeControl::highlights_off() { sound_control->highlights_visible(false); }
void PageSwipeControl::voiceover_on() { sound_control->voiceover_volume(1); }
void PageSwipeControl::voiceover_off() {
    if (_mode == PageMode::App) sound_control->voiceover_volume(0);
}

void PageSwipeControl::cleanUp() {
    sound_control->cleanup();
    voiceover_tween.disconnect();
    disable_swipe();
    disable_arrows();
    _keys.disconnect();
    _read_listeners.disconnect_all();
    _read_wait.disconnect();
    _read_pending.reset();
    _word_press.disconnect();
    _word_release.disconnect();
    _word_follow.disconnect();
    _word_press_at.reset();
    for (Clip* b : {swipe_1.get(), swipe_2.get(), swipe_3.get()})
        if (b) _platform.tweens().kill_tweens_of(static_cast<DisplayObject*>(b));
    if (page_swf) _platform.tweens().kill_tweens_of(static_cast<DisplayObject*>(&page_swf->owner_clip()));
    _cleaned = true;
}

// [SECTION] read-along helps

const VoiceOverEntry* PageSwipeControl::voice_over(int number) const {
    if (!page_xml || !page_xml->has_voice_overs() || number < 0) return nullptr;
    const auto& list = page_xml->voice_overs();
    return static_cast<size_t>(number) < list.size() ? &list[static_cast<size_t>(number)] : nullptr;
}

int PageSwipeControl::current_block() const {
    const int s = max_text - 1 - current_text;
    return s >= 0 && s < std::min(text_amount, 3) && text_amount <= 3 ? s + 1 : 0;
}

void PageSwipeControl::start_read_along() {
    if (!_read_along) return;
    const ReadAlongOptions& o = _read_along->options();
    if (o.highlight) sound_control->set_highlight_look(o.highlight);
    if (o.word_tap) _word_press = add_event_listener(pointer::DOWN, [this](Event& e) { word_press(e); });
    if (!o.read_to_me) return;
    _read_listeners += sound_control->add_event_listener(VoiceOverControl::NARRATION_COMPLETE,
                                                         [this](Event&) { narration_ended(); });
    _read_listeners += sound_control->add_event_listener(VoiceOverControl::NARRATION_FAILED,
                                                         [this](Event&) { pause_reading(); });
    _read_listeners +=
        _read_along->add_event_listener(ReadAlong::MENU_CHANGE, [this](Event&) { arm_read_wait(); });
    // Any touch on the page, whatever takes it (a button stops its press on the way up).
    _read_listeners += _platform.input().on_pointer_down([this](Point, DisplayObject& target) {
        if (!page_swf) return;
        for (DisplayObject* o = &target; o; o = o->parent())
            if (o == &page_swf->owner_clip()) {
                pause_reading();
                return;
            }
    });
}

// [SECTION] word taps

std::optional<int> PageSwipeControl::word_at(int blk, Point p) const {
    TextField* tf = bubble_txt(blk);
    const VoiceOverEntry* vo = voice_over(blk - 1);
    if (!tf || !vo || vo->stamp_times.empty()) return std::nullopt;
    const auto boundaries = word_boundaries(split_characters(tf->text()));
    const Matrix m = tf->global_matrix();
    auto to_stage = [&m](const Rect& r) {
        Point a = m.apply(Point{r.x, r.y}), b = m.apply(Point{r.right(), r.bottom()});
        return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    };
    std::optional<int> best;
    double best_distance = INFINITY;
    const size_t words = word_count(boundaries);
    for (size_t k = 0; k < words; ++k) {
        auto span = word_span(boundaries, k);
        if (!span || span->second < span->first) continue;
        // The word's boxes, joined per line.
        std::vector<Rect> lines;
        for (size_t i = span->first; i <= span->second; ++i) {
            auto box = tf->char_boundaries(i);
            if (!box || box->empty()) continue;
            Rect r = to_stage(*box);
            auto same = std::find_if(lines.begin(), lines.end(), [&](const Rect& l) {
                const double mid = r.y + r.height / 2;
                return mid >= l.y && mid <= l.bottom();
            });
            if (same == lines.end()) {
                lines.push_back(r);
            } else {
                const double l = std::min(same->x, r.x), t = std::min(same->y, r.y);
                *same = {l, t, std::max(same->right(), r.right()) - l,
                         std::max(same->bottom(), r.bottom()) - t};
            }
        }
        for (const Rect& r : lines) {
            const double w = std::max(r.width, WORD_MIN_SIZE), h = std::max(r.height, WORD_MIN_SIZE);
            const Rect area{r.x + r.width / 2 - w / 2, r.y + r.height / 2 - h / 2, w, h};
            if (!area.contains(p)) continue;
            const double dx = std::max({r.x - p.x, 0.0, p.x - r.right()});
            const double dy = std::max({r.y - p.y, 0.0, p.y - r.bottom()});
            const double d = std::hypot(dx, dy);
            if (d < best_distance) {
                best_distance = d;
                best = static_cast<int>(k);
            }
        }
    }
    return best;
}

void PageSwipeControl::word_press(Event& e) {
    auto* pe = e.as<PointerEvent>();
    if (!pe || disabled || _cleaned) return;
    const int blk = current_block();
    Clip* b = block(blk);
    // Only the current block's bubble takes word taps (a block passed may still show at the edge).
    bool on_block = false;
    for (auto* o = dynamic_cast<DisplayObject*>(e.target()); o && !on_block; o = o->parent())
        on_block = o == b;
    if (!b || !on_block) return;
    auto word = word_at(blk, pe->stage_point());
    if (!word) return;
    _word_press_at = WordPress{blk, *word, pe->stage_point()};
    _word_release =
        _platform.input().on_pointer_up([this](const PointerEvent& up) { word_release(up.stage_point()); });
    _word_follow = _platform.scheduler().on_tick([this] {
        if (!_word_press_at) return;
        const Point p = _platform.input().pointer_position();
        if (std::abs(p.x - _word_press_at->at.x) > WORD_TAP_PIXELS ||
            std::abs(p.y - _word_press_at->at.y) > WORD_TAP_PIXELS) {
            _word_press_at.reset();
            _word_follow.disconnect();
        }
    });
}

void PageSwipeControl::word_release(Point p) {
    _word_release.disconnect();
    _word_follow.disconnect();
    auto press = _word_press_at;
    _word_press_at.reset();
    if (!press || disabled || _cleaned) return;
    if (std::abs(p.x - press->at.x) > WORD_TAP_PIXELS || std::abs(p.y - press->at.y) > WORD_TAP_PIXELS)
        return;
    // A drag that became a swipe is the swipe's, and the block must still be the one pressed.
    if (swipe_dir != SWIPE_STATIC || current_block() != press->blk) return;
    if (word_at(press->blk, p) != press->word) return;
    word_tap(press->blk, press->word);
}

void PageSwipeControl::word_tap(int blk, int k) {
    const VoiceOverEntry* vo = voice_over(blk - 1);
    TextField* tf = bubble_txt(blk);
    if (!vo || !tf || static_cast<size_t>(k) >= vo->stamp_times.size()) return;
    pause_reading();
    // The child reads by themselves now: the narration still to start does not.
    voiceover_tween.disconnect();
    auto chars = split_characters(tf->text());
    auto span = word_span(word_boundaries(chars), static_cast<size_t>(k));
    std::string text;
    if (span)
        for (size_t i = span->first; i <= span->second && i < chars.size(); ++i) text += chars[i];
    _platform.trace().emit("word_tap", {{"block", blk}, {"word", k}, {"text", text}});
    auto layer = highlight_sprite(blk);
    if (layer) layer->set_position(tf->x(), tf->y());
    const bool marks = global_object ? global_object->text_hightlight() : true;
    sound_control->play_word(vo->object_path, layer,
                             std::static_pointer_cast<TextField>(block(blk)->shared_child(tf)),
                             vo->stamp_times, k, marks);
}

// [SECTION] read to me

bool PageSwipeControl::reading_to_me() const {
    return _read_along && _read_along->options().read_to_me && global_object && global_object->auto_read() &&
           !_cleaned && !disabled && !_read_paused;
}

void PageSwipeControl::pause_reading() {
    if (!_read_along || !_read_along->options().read_to_me) return;
    _read_paused = true;
    _read_pending.reset();
    _read_wait.disconnect();
}

void PageSwipeControl::resume_reading() { _read_paused = false; }

void PageSwipeControl::narration_ended() {
    if (reading_to_me()) schedule_read(READ_STEP_DELAY, false);
}

void PageSwipeControl::schedule_read(Seconds delay, bool turn) {
    if (turn && (!_read_turns || !has_right())) return;
    _read_pending = ReadStep{delay, turn};
    arm_read_wait();
}

void PageSwipeControl::arm_read_wait() {
    _read_wait.disconnect();
    if (!_read_pending || (_read_along && _read_along->menu_open())) return;
    // From nothing at every arming: a wait held under a menu starts again when it closes.
    const bool turn = _read_pending->turn;
    _read_wait = _platform.scheduler().call_later(_read_pending->delay, [this, turn] { read_step(turn); });
}

void PageSwipeControl::read_step(bool turn) {
    _read_wait.release();
    _read_pending.reset();
    if (!reading_to_me() || tween_started) return;
    // Forward as the arrow goes; past the last block, only onto a page that exists, and on a
    // page it may not turn the last text stays.
    if (!turn && (!forward_leads_on() || (!_read_turns && current_text == 1))) return;
    if (turn && current_text != 0) return;
    step_forward();
}

}  // namespace llyfr::book
