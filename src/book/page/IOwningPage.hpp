#pragma once
// What the asset binder needs of the page that owns it: a place to show the bundle, a way to
// ask for another page, and the page's bone sticker.

#include <string>

#include "platform/core/Geometry.hpp"

namespace llyfr {
class Clip;
class Container;
}  // namespace llyfr

namespace llyfr::book {

class IOwningPage {
public:
    virtual ~IOwningPage() = default;
    // The page's own display: the binder adds the bundle root on top of what it shows.
    virtual Container& page_display() = 0;
    // Asks for another page (a travelling "new_page_event"). `trans_speed` in seconds. The
    // page may be torn down before this returns.
    virtual void change_page(const std::string& path, const std::string& transition, bool hide_toolbar,
                             Seconds trans_speed) = 0;
    // The bone-found sticker (frame 1 idle, the found animation from frame 2), or null.
    virtual Clip* bone_found_mc() = 0;
};

}  // namespace llyfr::book
