#include "platform/input/InputRouter.hpp"

#include "platform/display/Stage.hpp"
#include "platform/input/PointerEvent.hpp"
#include "platform/time/Scheduler.hpp"

namespace llyfr {

namespace {

struct Pick {
    enum Kind { None, Target, Leaf } kind = None;
    DisplayObject* target = nullptr;
};

// Finds what receives a pointer event at `g` (root coordinates) inside `o`, whose matrix to
// the root is `m`. Leaves (shapes, bitmaps) hand their hits to the container holding them.
Pick pick(DisplayObject& o, Point g, const Matrix& m) {
    if (!o.visible() || o.is_mask()) return {};
    if (o.mask() && !o.mask_allows(g)) return {};
    auto* c = o.as_container();
    if (c && !c->mouse_children() && !c->mouse_enabled()) return {};
    if (c) {
        auto& kids = c->children();
        for (size_t i = kids.size(); i-- > 0;) {
            DisplayObject& k = *kids[i];
            Pick r = pick(k, g, m * k.local_matrix());
            if (r.kind == Pick::None) continue;
            if (!c->mouse_children() || r.kind == Pick::Leaf) {
                // The hit belongs to this container; when it takes no events the point is
                // transparent here and objects below may have it.
                if (c->mouse_enabled()) return {Pick::Target, c};
                continue;
            }
            return r;
        }
        if (!c->content_bounds().empty()) {
            auto inv = m.inverted();
            if (inv && c->hit_content(inv->apply(g)) && c->mouse_enabled()) return {Pick::Target, c};
        }
        return {};
    }
    auto inv = m.inverted();
    if (!inv || !o.hit_content(inv->apply(g))) return {};
    if (!o.is_interactive()) return {Pick::Leaf, nullptr};
    return o.mouse_enabled() ? Pick{Pick::Target, &o} : Pick{};
}

std::shared_ptr<DisplayObject> keep(DisplayObject* o) { return o ? o->weak_from_this().lock() : nullptr; }

}  // namespace

InputRouter::InputRouter(Stage& stage, Scheduler& scheduler) : _stage(stage), _scheduler(scheduler) {
    _hook = _scheduler.add_phase_hook(TickPhase::Input, [this] { deliver(); });
}

InputRouter::~InputRouter() { _hook.disconnect(); }

void InputRouter::press(Point p) { _queue.push_back({Raw::Press, p, {}}); }
void InputRouter::move(Point p) { _queue.push_back({Raw::Move, p, {}}); }
void InputRouter::release(Point p) { _queue.push_back({Raw::Release, p, {}}); }
void InputRouter::key_down(std::string name) { _queue.push_back({Raw::KeyDown, {}, std::move(name)}); }
void InputRouter::key_up(std::string name) { _queue.push_back({Raw::KeyUp, {}, std::move(name)}); }
void InputRouter::text(std::string utf8) { _queue.push_back({Raw::Text, {}, std::move(utf8)}); }

void InputRouter::deliver() {
    while (!_queue.empty()) {
        Raw r = std::move(_queue.front());
        _queue.pop_front();
        handle(r);
    }
}

DisplayObject* InputRouter::target_at(Point p) const {
    Pick r = pick(_stage, p, _stage.local_matrix());
    return r.kind == Pick::Target && r.target ? r.target : &_stage;
}

DisplayObject* InputRouter::object_under(Point p) const {
    DisplayObject* t = target_at(p);
    return t == &_stage ? nullptr : t;
}

bool InputRouter::hand_cursor() const {
    auto h = _hover.lock();
    if (!h || h->stage() != &_stage) return false;
    for (DisplayObject* o = h.get(); o; o = o->parent())
        if (o->use_hand_cursor()) return true;
    return false;
}

void InputRouter::update_hover(DisplayObject* now) {
    auto old = _hover.lock();
    if (old.get() == now) return;
    auto keep_now = keep(now);
    _hover = keep_now ? std::weak_ptr<DisplayObject>(keep_now) : std::weak_ptr<DisplayObject>{};
    if (old && old->stage() == &_stage) {
        PointerEvent out(pointer::OUT, _position, _down);
        out.set_related(now);
        old->dispatch_event(out);
    }
    if (now) {
        PointerEvent over(pointer::OVER, _position, _down);
        over.set_related(old.get());
        now->dispatch_event(over);
    }
}

void InputRouter::handle(const Raw& r) {
    switch (r.kind) {
        case Raw::Press: {
            _position = r.p;
            DisplayObject* t = target_at(r.p);
            update_hover(t);
            t = target_at(r.p);  // listeners may have changed the tree
            _down = true;
            auto kt = keep(t);
            _press_target = kt;
            PointerEvent e(pointer::DOWN, r.p, true);
            t->dispatch_event(e);
            break;
        }
        case Raw::Move: {
            _position = r.p;
            DisplayObject* t = target_at(r.p);
            update_hover(t);
            t = target_at(r.p);
            auto kt = keep(t);
            PointerEvent e(pointer::MOVE, r.p, _down);
            t->dispatch_event(e);
            break;
        }
        case Raw::Release: {
            _position = r.p;
            DisplayObject* t = target_at(r.p);
            update_hover(t);
            t = target_at(r.p);
            auto kt = keep(t);
            bool was_down = _down;
            _down = false;
            PointerEvent e(pointer::UP, r.p, false);
            t->dispatch_event(e);
            auto pressed = _press_target.lock();
            _press_target.reset();
            if (was_down && pressed && pressed.get() == t && t->stage() == &_stage) {
                PointerEvent tap(pointer::TAP, r.p, false);
                t->dispatch_event(tap);
            }
            break;
        }
        case Raw::KeyDown:
        case Raw::KeyUp:
        case Raw::Text: {
            DisplayObject* t = _stage.focus();
            if (!t) t = &_stage;
            auto kt = keep(t);
            const char* type = r.kind == Raw::KeyDown ? key::DOWN
                               : r.kind == Raw::KeyUp ? key::UP
                                                      : key::TEXT;
            KeyEvent e(type, r.kind == Raw::Text ? std::string() : r.s,
                       r.kind == Raw::Text ? r.s : std::string());
            t->dispatch_event(e);
            break;
        }
    }
}

}  // namespace llyfr
