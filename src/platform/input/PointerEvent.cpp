#include "platform/input/PointerEvent.hpp"

#include "platform/display/Container.hpp"

namespace llyfr {

Point PointerEvent::local_point(const DisplayObject& o) const {
    auto p = o.global_to_local(_stage);
    return p ? *p : Point{};
}

Point PointerEvent::local_point() const {
    auto* o = dynamic_cast<DisplayObject*>(current_target());
    return o ? local_point(*o) : _stage;
}

bool PointerEvent::claimed_elsewhere(const DisplayObject& o) const {
    if (!_claimed) return false;
    auto pressed = _press_target.lock();
    for (const DisplayObject* p = pressed.get(); p; p = p->parent())
        if (p == &o) return false;
    return true;
}

}  // namespace llyfr
