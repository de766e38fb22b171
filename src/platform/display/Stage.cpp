#include "platform/display/Stage.hpp"

#include <algorithm>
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

// Every clip under `parent`, held so that advancing one may change the tree. The walk itself
// changes nothing, so it reads the child lists in place; only containers can be clips.
void collect_clips(const Container& parent, std::vector<std::shared_ptr<Clip>>& out) {
    for (const auto& child : parent.children()) {
        const Container* c = child->as_container();
        if (!c) continue;
        if (c->as_clip()) out.push_back(std::static_pointer_cast<Clip>(child));
        collect_clips(*c, out);
    }
}

// The clips under `parent` whose next frame step changes something.
void collect_moving(const Container& parent, std::vector<Clip*>& out) {
    for (const auto& child : parent.children()) {
        const Container* c = child->as_container();
        if (!c) continue;
        if (const Clip* clip = c->as_clip(); clip && clip->will_advance())
            out.push_back(const_cast<Clip*>(clip));
        collect_moving(*c, out);
    }
}

}  // namespace

void Stage::list_moving_clips() {
    _moving.clear();
    collect_moving(*this, _moving);
    _listed_version = _tree_version;
}

void Stage::clips_changing() {
    ++_tree_version;
    if (_advancing && !_rest_listed) list_rest_of_pass();
}

// The tree is still as it was when the phase began (nothing has changed it yet): list, as
// the phase would have at its start, every clip that comes after the one stepping, and keep
// them (and the one stepping) alive through the change.
void Stage::list_rest_of_pass() {
    _rest_listed = true;
    _rest.clear();
    collect_clips(*this, _rest);
    auto at =
        std::find_if(_rest.begin(), _rest.end(), [this](const auto& c) { return c.get() == _stepping; });
    if (at != _rest.end()) {
        _stepping_kept = std::move(*at);
        ++at;
    }
    _rest.erase(_rest.begin(), at);
}

void Stage::advance_clips() {
    if (_listed_version != _tree_version) list_moving_clips();
    _advancing = true;
    _rest_listed = false;
    struct PhaseEnd {
        Stage& stage;
        ~PhaseEnd() {
            stage._advancing = false;
            stage._stepping = nullptr;
            // What the phase kept alive goes when it ends, as the clips listed at its start did.
            stage._rest.clear();
            stage._stepping_kept.reset();
        }
    } end{*this};
    size_t kept = 0;
    for (size_t i = 0; i < _moving.size(); ++i) {
        Clip* c = _moving[i];
        _stepping = c;
        c->advance();
        if (_rest_listed) break;
        // A clip that came to rest leaves the list; starting it again lists it anew.
        if (c->will_advance()) _moving[kept++] = c;
    }
    _stepping = nullptr;
    if (!_rest_listed) {
        _moving.resize(kept);
        return;
    }
    // The clips listed at the start that are still on the stage (a clip is on this stage when
    // its root is this stage); they are let go when the phase ends, as before the list.
    for (size_t i = 0; i < _rest.size(); ++i)
        if (_rest[i]->root() == this) _rest[i]->advance();
    // While the tree is warm from the walks.
    list_moving_clips();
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
