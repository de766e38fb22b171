#pragma once
// A two-position switch (the settings screen's language, narration and highlight switches):
// frame 1 shows the left position, frame 2 the right. The artwork puts the origin at the
// switch's horizontal middle, so a tap left of it (x < 0) means left and anything else right.

#include <memory>
#include <string>

#include "platform/core/Connection.hpp"
#include "platform/display/Clip.hpp"
#include "platform/text/TextField.hpp"

namespace llyfr::book {

class SwitchButton : public Clip {
public:
    static constexpr const char* POS_LEFT = "pos_left";
    static constexpr const char* POS_RIGHT = "pos_right";

    // A switch of two frames with no artwork (drawn by code or in tests).
    SwitchButton();
    explicit SwitchButton(std::shared_ptr<const Timeline> timeline);
    ~SwitchButton() override;
    const char* kind() const override { return "SwitchButton"; }

    // Set the side and raise SwitchChange, also when the switch already stands there.
    void switch_left();
    void switch_right();

    void enableBtn();
    void disableBtn();
    void cleanUp() { disableBtn(); }

    const std::string& current_pos() const { return _current_pos; }
    // The two labels the symbol's artwork places; null when the picture has none.
    TextField* btn_txt_left() const { return dynamic_cast<TextField*>(child_by_name("btn_txt_left")); }
    TextField* btn_txt_right() const { return dynamic_cast<TextField*>(child_by_name("btn_txt_right")); }
    bool enabled() const { return _listeners.live_count() > 0; }

private:
    void set_side(const char* pos, int frame, const char* position);

    std::string _current_pos = POS_LEFT;
    ConnectionSet _listeners;
};

}  // namespace llyfr::book
