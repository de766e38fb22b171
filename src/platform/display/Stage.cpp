#include "platform/display/Stage.hpp"

namespace llyfr {

DisplayObject* Stage::focus() const {
    if (_focus.expired() && _focus_raw) return nullptr;
    auto f = _focus.lock();
    if (!f || f->stage() != this) return nullptr;
    return f.get();
}

void Stage::set_focus(DisplayObject* o) {
    _focus_raw = o;
    _focus = o ? o->weak_from_this() : std::weak_ptr<DisplayObject>{};
}

void Stage::object_removed(DisplayObject* o) {
    auto f = _focus.lock();
    if (!f) return;
    for (DisplayObject* p = f.get(); p; p = p->parent())
        if (p == o) {
            set_focus(nullptr);
            return;
        }
}

}  // namespace llyfr
