#include "platform/input/PointerEvent.hpp"

#include "platform/display/DisplayObject.hpp"

namespace llyfr {

Point PointerEvent::local_point(const DisplayObject& o) const {
    auto p = o.global_to_local(_stage);
    return p ? *p : Point{};
}

Point PointerEvent::local_point() const {
    auto* o = dynamic_cast<DisplayObject*>(current_target());
    return o ? local_point(*o) : _stage;
}

}  // namespace llyfr
