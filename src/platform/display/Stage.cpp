#include "platform/display/Stage.hpp"

#include <memory>
#include <vector>

#include "platform/display/Clip.hpp"

namespace llyfr {

DisplayObject* Stage::focus() const {
    if (_focus.expired() && _focus_raw) return nullptr;
    auto f = _focus.lock();
    if (!f || f->stage() != this) return nullptr;
    return f.get();
}

void Stage::set_focus(DisplayObject* o) {
    // The focused field draws its caret.
    if (auto old = _focus.lock(); old && old.get() != o) old->mark_changed();
    if (o) o->mark_changed();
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

namespace {

// Every clip under `o`, held so that advancing one may change the tree. The walk itself
// changes nothing, so it reads the child lists in place (no copies of them every tick), and
// only containers can be clips.
void collect_clips(const Container& parent, std::vector<std::shared_ptr<Clip>>& out) {
    for (const auto& child : parent.children()) {
        const Container* c = child->as_container();
        if (!c) continue;
        if (dynamic_cast<const Clip*>(c)) out.push_back(std::static_pointer_cast<Clip>(child));
        collect_clips(*c, out);
    }
}

}  // namespace

void Stage::advance_clips() {
    std::vector<std::shared_ptr<Clip>> clips;
    clips.reserve(256);
    collect_clips(*this, clips);
    for (auto& c : clips)
        if (c->stage() == this) c->advance();
}

void Stage::add_damage(const Rect& r) {
    if (r.empty()) return;
    if (_damage_left.size() >= MAX_LEFT) {
        Rect all = r;
        for (auto& d : _damage_left) all = all.united(d);
        _damage_left.assign(1, all);
        return;
    }
    _damage_left.push_back(r);
}

}  // namespace llyfr
