/*
 * Arms matching clips in two pictures; a tap marks the pair and lights a marker, and the last find
 * schedules the window. create_game stores each number on its clips as mc_num, and buttonClicked
 * reads it back to find the record, so a tap in either picture leads to the same one. foundNum
 * drives both the choice of marker and the win. A restart and cleanUp cancel a pending window
 * through win_tween.
 */
#include "book/activities/SpotTheDifPage.hpp"

#include <charconv>

#include "book/sound/SoundControl.hpp"
#include "platform/input/PointerEvent.hpp"

namespace llyfr::book {

SpotTheDifPage::SpotTheDifPage(Platform& platform, PageMode mode, std::shared_ptr<const Timeline> timeline)
    : ActivityPage(platform, std::move(timeline), TYPE, Window::Congratulation, mode) {}

SpotTheDifPage::~SpotTheDifPage() = default;

void SpotTheDifPage::init(const PageContext& context) {
    keep_context(context);
    fill_window_texts();
    // Above the drawn parts: the window is raised above it whenever it opens.
    if (_asset_swf) add_child(_asset_swf);
    close_congratulation();
    create_game();
    enable_buttons();
    sound_control().play_talking_by_name(_mode == PageMode::Tester ? TESTER_PROMPT : PROMPT);
}

void SpotTheDifPage::create_game() {
    // The old records hold the tap connections, so dropping them keeps a restart from listening
    // twice on the same clip.
    _differences.clear();
    Container* arrays[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
        std::string path = "theImage" + std::to_string(i + 1) + ".mc_array";
        DisplayObject* o = _asset_swf ? _asset_swf->find(path) : nullptr;
        arrays[i] = o ? o->as_container() : nullptr;
        if (!arrays[i]) log_once("create_game", "the bundle has no " + path + "; nothing there is armed");
    }
    if (arrays[0]) {
        size_t count = arrays[0]->num_children();
        for (size_t n = 1; n <= count; ++n) {
            std::string name = "find_" + std::to_string(n);
            Difference d;
            d.mc_num = static_cast<int>(n);
            for (int i = 0; i < 2; ++i)
                if (arrays[i])
                    d.clips[i] = std::dynamic_pointer_cast<Clip>(
                        arrays[i]->shared_child(arrays[i]->child_by_name(name)));
            // Numbers may have gaps: with find_1 and find_3 among three children, two differences
            // are armed and keep the numbers 1 and 3.
            if (!d.clips[0]) continue;
            if (!d.clips[1])
                log_once("create_game",
                         "the second picture has no " + name + "; it is armed in the first alone");
            for (int i = 0; i < 2; ++i) {
                Clip* clip = d.clips[i].get();
                if (!clip) continue;
                clip->set_property("mc_num", std::to_string(n));
                clip->goto_and_stop(i + 1);
                d.taps[i] =
                    clip->add_event_listener(pointer::TAP, [this, clip](Event&) { buttonClicked(*clip); });
            }
            _differences.push_back(std::move(d));
        }
    }
    if (difference_count() > MARKERS)
        log_once("create_game",
                 std::to_string(difference_count()) + " differences: past the fifth, no marker lights");
    for (int k = 1; k <= MARKERS; ++k) {
        std::string name = "found" + std::to_string(k);
        if (auto* marker = _asset_swf ? dynamic_cast<Clip*>(_asset_swf->child_by_name(name)) : nullptr)
            marker->goto_and_stop(1);
        else if (k <= difference_count())
            log_once("create_game", "the bundle has no marker " + name);
    }
}

void SpotTheDifPage::buttonClicked(const Clip& tapped) {
    const std::string* num = tapped.property("mc_num");
    int n = 0;
    // If the property is missing or is not a number, n stays 0, which no record has, and the tap
    // is ignored.
    if (num) std::from_chars(num->data(), num->data() + num->size(), n);
    for (Difference& d : _differences) {
        if (d.mc_num != n) continue;
        // Marked in both pictures, whichever was tapped, and heard only once.
        for (int i = 0; i < 2; ++i) {
            d.taps[i].disconnect();
            if (d.clips[i]) d.clips[i]->goto_and_stop(i + 3);
        }
        foundNum++;
        // The marker goes by the order of finds, its frame by the difference: number 4 found
        // second sends found2 to frame 5.
        if (auto* marker = dynamic_cast<Clip*>(_asset_swf->child_by_name("found" + std::to_string(foundNum))))
            marker->goto_and_stop(n + 1);
        trace("difference_found", {{"difference", n}, {"found", foundNum}});
        // Each difference counts once, its taps being disconnected above, so only the last find
        // meets this.
        if (foundNum == difference_count())
            win_tween = _platform.tweens().delayed_call(WIN_DELAY, [this] { show_win(); });
        return;
    }
}

void SpotTheDifPage::show_win() {
    win_tween.disconnect();
    show_congratulation();
}

void SpotTheDifPage::reset_game() {
    close_congratulation();
    // A window still to come would open over the new game.
    win_tween.disconnect();
    // create_game leaves the count alone; carried over, it would light the wrong marker and miss
    // the win.
    foundNum = 0;
    trace("game_reset", {{"type", TYPE}});
    create_game();
}

void SpotTheDifPage::cleanUp() {
    if (_cleaned) return;
    _cleaned = true;
    win_tween.disconnect();
    // Dropping the records ends the taps, whose handlers call into this page.
    _differences.clear();
    clean_up_activity();
}

}  // namespace llyfr::book
