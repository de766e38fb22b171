#pragma once
// The spot-the-difference page: two versions of one picture side by side; a tap on a place
// where they differ marks it in both and lights the next marker of the found row with that
// difference's picture. One second after the last difference is found the congratulation
// window opens (ActivityPage).
//
// The bundle lies above the page's drawn parts, so its drawing must leave the back and restart
// buttons free. It holds `theImage1` and `theImage2`, each with a container `mc_array` of the
// differences `find_1` … `find_N` (frames: 1 unfound as in the first picture, 2 unfound as in
// the second, 3 and 4 found), and the markers `found1` … `found5` (frame 1 empty, frame n + 1
// difference n).
//
// The game counts the differences it arms: find_n of the first picture for n from 1 to the
// number of that container's children, whatever else the container holds; one the second
// picture lacks is armed alone. A restart, also during the second before the window, cancels
// that window. Traces "difference_found", "game_won" and "game_reset".

#include <memory>
#include <vector>

#include "book/activities/ActivityPage.hpp"

namespace llyfr::book {

// What the page keeps; read through state().
struct SpotTheDifPageState {
    // Differences found in this game (0 … N).
    int foundNum = 0;
    // The pending opening of the window, one second after the last find.
    ScopedConnection win_tween;
};

class SpotTheDifPage : public ActivityPage, private SpotTheDifPageState {
public:
    using State = SpotTheDifPageState;
    static constexpr const char* TYPE = "SpotTheDifPage";
    static constexpr int MARKERS = 5;
    // Seconds from the last find to the window.
    static constexpr Seconds WIN_DELAY = 1;
    static constexpr const char* PROMPT = "spot";
    // The tester's prompt at the start.
    static constexpr const char* TESTER_PROMPT = "find_5_dif_sfx";

    SpotTheDifPage(Platform& platform, PageMode mode, std::shared_ptr<const Timeline> timeline);
    ~SpotTheDifPage() override;
    const char* kind() const override { return TYPE; }

    void init(const PageContext& context) override;
    void cleanUp() override;

    // Arms every difference and empties the found row.
    void create_game();
    // Restart: the window closed, nothing found, the game armed again.
    void reset_game();

    const State& state() const { return *this; }
    // N: the differences armed.
    int difference_count() const { return static_cast<int>(_differences.size()); }

private:
    struct Difference {
        int mc_num = 0;
        // find_n of each picture; null where a picture lacks it.
        std::shared_ptr<Clip> clips[2];
        ScopedConnection taps[2];
    };

    void restart() override { reset_game(); }
    // The tap on a difference clip.
    void buttonClicked(const Clip& tapped);
    void show_win();

    std::vector<Difference> _differences;
    bool _cleaned = false;
};

}  // namespace llyfr::book
