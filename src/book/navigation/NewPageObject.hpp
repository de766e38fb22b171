#pragma once
// A page request: which page, with which transition, whether the toolbar closes, and how long
// the transition takes. Pages and menus make one and send it in a NewPageEvent.

#include <string>

#include "platform/core/Geometry.hpp"

namespace llyfr::book {

class NewPageObject {
public:
    // Transition names. Any other name is carried out as INSTANT.
    static constexpr const char* FADE_IN = "fade_in";
    // Back: the view moves to the left neighbour.
    static constexpr const char* SLIDE_LEFT = "slide_left";
    // Forward: the view moves to the right neighbour.
    static constexpr const char* SLIDE_RIGHT = "slide_right";
    static constexpr const char* INSTANT = "instant";

    explicit NewPageObject(std::string page_path = "swf/story/story_1", std::string page_tran = INSTANT,
                           bool hide_toolbar = true, Seconds trans_speed = 1)
        : page_path(std::move(page_path)),
          page_tran(std::move(page_tran)),
          hide_toolbar(hide_toolbar),
          trans_speed(trans_speed) {}

    // A page path, or one of the loader's keywords "page_back" and "refresh".
    std::string page_path;
    std::string page_tran;
    bool hide_toolbar;
    // Seconds.
    Seconds trans_speed;
};

}  // namespace llyfr::book
