#pragma once
// A description button of type "animOnClick": a tap plays its face once from frame 1 to the
// last frame and raises ButtonClicked; while the face plays the button does not listen (taps
// then reach the page), and at the last frame the face snaps back to frame 1 and waits.

#include "book/buttons/PageButton.hpp"

namespace llyfr {
class Scheduler;
}

namespace llyfr::book {

class PlayOnClickButton : public PageButton {
public:
    // The end of the animation is watched on the scheduler's ticks.
    explicit PlayOnClickButton(Scheduler& scheduler) : _scheduler(scheduler) {}
    ~PlayOnClickButton() override;
    const char* kind() const override { return "PlayOnClickButton"; }

    void enableBtn() override;
    void disableBtn() override;
    // Also ends a running end-of-animation check, so nothing of the button is left registered.
    void cleanUp() override;

    bool monitor_running() const { return _monitor.connected(); }

private:
    void on_release();
    void check_end();

    Scheduler& _scheduler;
    Connection _monitor;
};

}  // namespace llyfr::book
