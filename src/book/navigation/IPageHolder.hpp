#pragma once
// What every page type offers the page loader. A page is a clip: the loader puts it on the
// display, starts it with init, listens to it, and tears it down with cleanUp before the next
// page is made.

#include "book/navigation/PageContext.hpp"
#include "platform/display/Clip.hpp"

namespace llyfr::book {

// The narration and highlighting switches of a page's text layer (its swipe_control), as the
// page loader drives them when the settings screen changes them.
class ISwipeSwitches {
public:
    virtual ~ISwipeSwitches() = default;
    virtual void highlights_on() = 0;
    virtual void highlights_off() = 0;
    virtual void voiceover_on() = 0;
    virtual void voiceover_off() = 0;
};

class IPageHolder : public Clip {
public:
    using Clip::Clip;
    const char* kind() const override { return "Page"; }

    // Called once, with the page already on the display.
    virtual void init(const PageContext& context) = 0;
    // Removes every listener, timer, tween and frame action the page registered.
    virtual void cleanUp() = 0;
    // The page's swipe_control; null for page types that have none (activity pages).
    virtual ISwipeSwitches* swipe_switches() { return nullptr; }
};

}  // namespace llyfr::book
