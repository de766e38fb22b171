/*
 * Raw input waits in a queue until the scheduler's input phase, when each item becomes events on
 * the stage's tree. A pointer item picks its topmost target, updates the hover, picks again and
 * then dispatches; key and text items go to the focus, or to the stage without one. Holders are
 * heard beside the tree: press notices before the dispatch, claims before a release is dispatched,
 * release notices after it and before a tap. Callbacks may change the tree, the holders or the
 * queue, so targets are held by shared pointers during dispatch.
 */
#include "platform/input/InputRouter.hpp"

#include <algorithm>
#include <exception>
#include <vector>

#include "platform/display/Stage.hpp"
#include "platform/input/PointerEvent.hpp"
#include "platform/log/Log.hpp"
#include "platform/time/Scheduler.hpp"

namespace llyfr {

// The drag holders' notices and claims. Either list may change while it is walked (a holder
// drops itself when its drag ends): entries are only marked dead then, and swept afterwards.
class InputRouter::Holders : public Registry {
public:
    struct Entry {
        uint64_t id;
        std::shared_ptr<ReleaseNotice> notice;  // one of the three is set while registered
        std::shared_ptr<DragClaim> claim;
        std::shared_ptr<PressNotice> press;
        bool registered() const { return notice || claim || press; }
    };

    // Callers pass 0 as the id and the real one is set here. Ids only count up, so an old
    // connection cannot drop a later holder.
    uint64_t add(Entry e) {
        e.id = next_id++;
        entries.push_back(std::move(e));
        return entries.back().id;
    }
    // During a walk this only empties the pointers, which makes the entry dead at once; the sweep
    // then does nothing until the outermost walk ends.
    void unregister(uint64_t id) override {
        for (auto& e : entries)
            if (e.id == id) e.notice.reset(), e.claim.reset(), e.press.reset();
        sweep();
    }
    bool is_registered(uint64_t id) const override {
        return std::any_of(entries.begin(), entries.end(),
                           [id](const Entry& e) { return e.id == id && e.registered(); });
    }
    void sweep() {
        if (walking == 0) std::erase_if(entries, [](const Entry& e) { return !e.registered(); });
    }
    // Calls `f` on each entry registered before the walk began; `f` may change the list.
    template <class F>
    void walk(F&& f) {
        // A depth count, not a flag: a callback may start another walk, and the inner one's end
        // must not erase entries under the outer one.
        ++walking;
        // The size is taken once, so entries added by `f` wait for the next walk. Adding may also
        // move the vector's storage, so `f` must not use its entry reference after calling out;
        // the callers copy the shared pointer first.
        const size_t n = entries.size();
        for (size_t i = 0; i < n && i < entries.size(); ++i) f(entries[i]);
        --walking;
        sweep();
    }

    std::vector<Entry> entries;
    uint64_t next_id = 1;
    int walking = 0;
};

namespace {

// Leaf means something was hit that takes no events itself; its target stays null and the
// container above puts itself in.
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
    // With both switches off, neither the children nor the container can receive anything, so the
    // whole branch is skipped.
    if (c && !c->mouse_children() && !c->mouse_enabled()) return {};
    if (c) {
        auto& kids = c->children();
        // Last child first, because later children lie on top.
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
        // The container's own content is tried only after its children, as it lies behind them.
        if (!c->content_bounds().empty()) {
            auto inv = m.inverted();
            if (inv && c->hit_content(inv->apply(g)) && c->mouse_enabled()) return {Pick::Target, c};
        }
        return {};
    }
    // A matrix without an inverse, such as one scaled to zero width, covers no area and cannot be
    // hit.
    auto inv = m.inverted();
    if (!inv || !o.hit_content(inv->apply(g))) return {};
    if (!o.is_interactive()) return {Pick::Leaf, nullptr};
    // An interactive object with its mouse switched off gives None, not Leaf, so the search goes
    // on to what lies below instead of crediting the container.
    return o.mouse_enabled() ? Pick{Pick::Target, &o} : Pick{};
}

std::shared_ptr<DisplayObject> keep(DisplayObject* o) { return o ? o->weak_from_this().lock() : nullptr; }

}  // namespace

InputRouter::InputRouter(Stage& stage, Scheduler& scheduler)
    : _stage(stage), _scheduler(scheduler), _holders(std::make_shared<Holders>()) {
    // The hook captures `this`, so the destructor must disconnect it before the router is gone.
    _hook = _scheduler.add_phase_hook(TickPhase::Input, [this] { deliver(); });
}

InputRouter::~InputRouter() { _hook.disconnect(); }

void InputRouter::press(Point p) { _queue.push_back({Raw::Press, p, {}}); }
void InputRouter::move(Point p) { _queue.push_back({Raw::Move, p, {}}); }
void InputRouter::release(Point p) { _queue.push_back({Raw::Release, p, {}}); }
void InputRouter::key_down(std::string name) { _queue.push_back({Raw::KeyDown, {}, std::move(name)}); }
void InputRouter::key_up(std::string name) { _queue.push_back({Raw::KeyUp, {}, std::move(name)}); }
void InputRouter::text(std::string utf8) { _queue.push_back({Raw::Text, {}, std::move(utf8)}); }

Connection InputRouter::on_pointer_up(ReleaseNotice heard) {
    // An empty function is never registered: wrapped in a shared pointer it would count as
    // registered and throw when called.
    if (!heard) return {};
    return Connection(
        _holders, _holders->add({0, std::make_shared<ReleaseNotice>(std::move(heard)), nullptr, nullptr}));
}

Connection InputRouter::on_pointer_down(PressNotice heard) {
    if (!heard) return {};
    return Connection(_holders,
                      _holders->add({0, nullptr, nullptr, std::make_shared<PressNotice>(std::move(heard))}));
}

Connection InputRouter::claim_drag(DragClaim claims) {
    if (!claims) return {};
    return Connection(_holders,
                      _holders->add({0, nullptr, std::make_shared<DragClaim>(std::move(claims)), nullptr}));
}

bool InputRouter::release_claimed(Point p) {
    bool claimed = false;
    _holders->walk([&](Holders::Entry& e) {
        // The first yes settles it and later claims are not asked. A claim that throws leaves
        // `claimed` false, so the next one still gets its turn.
        if (claimed || !e.claim) return;
        auto claim = e.claim;
        try {
            claimed = (*claim)(p);
        } catch (const std::exception& ex) {
            log_line(std::string("InputRouter: a drag claim failed: ") + ex.what());
        }
    });
    return claimed;
}

void InputRouter::notify_release(Point p, bool claimed, const std::shared_ptr<DisplayObject>& pressed) {
    // A fresh event: whatever stopped the dispatched one must not keep a holder from hearing it.
    PointerEvent notice(pointer::UP, p, false);
    notice.set_press(pressed, claimed);
    _holders->walk([&](Holders::Entry& e) {
        if (!e.notice) return;
        auto heard = e.notice;  // the holder may drop itself
        try {
            (*heard)(notice);
        } catch (const std::exception& ex) {
            log_line(std::string("InputRouter: a release notice failed: ") + ex.what());
        }
    });
}

void InputRouter::deliver() {
    while (!_queue.empty()) {
        // Taken off the queue before it is handled, so a listener may queue more input; that is
        // delivered in this same loop.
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
    // Uses the object found at the last pointer event, not a new pick. One that has since left the
    // stage asks for no cursor.
    auto h = _hover.lock();
    if (!h || h->stage() != &_stage) return false;
    for (DisplayObject* o = h.get(); o; o = o->parent())
        if (o->use_hand_cursor()) return true;
    return false;
}

void InputRouter::update_hover(DisplayObject* now) {
    auto old = _hover.lock();
    if (old.get() == now) return;
    // Holds the new object while listeners of the pointer-out run, since they may remove it from
    // the tree.
    auto keep_now = keep(now);
    // Set before either event goes out, so listeners that ask about the hover already see the new
    // object.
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
            // Kept weakly, so a press does not prolong the object's life; if it dies before the
            // release, no tap follows.
            _press_target = kt;
            _holders->walk([&](Holders::Entry& h) {
                if (!h.press) return;
                auto heard = h.press;  // the holder may drop itself
                try {
                    (*heard)(r.p, *t);
                } catch (const std::exception& ex) {
                    log_line(std::string("InputRouter: a press notice failed: ") + ex.what());
                }
            });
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
            // Cleared before claims and listeners run, so `button_down()` is already false for
            // them; `was_down` keeps the old state for the tap test.
            _down = false;
            auto pressed = _press_target.lock();
            _press_target.reset();
            // Asked before the dispatch because the event must carry the answer when a button
            // hears it.
            const bool claimed = release_claimed(r.p);
            PointerEvent e(pointer::UP, r.p, false);
            e.set_press(pressed, claimed);
            t->dispatch_event(e);
            notify_release(r.p, claimed, pressed);
            // Pressing A and releasing over B gives no tap, nor does a release without a press, or
            // a target that the release's listeners took off the stage.
            if (was_down && pressed && pressed.get() == t && t->stage() == &_stage) {
                PointerEvent tap(pointer::TAP, r.p, false);
                tap.set_press(pressed, claimed);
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
            // Text travels in the last argument with the key name empty; key events do the
            // reverse.
            KeyEvent e(type, r.kind == Raw::Text ? std::string() : r.s,
                       r.kind == Raw::Text ? r.s : std::string());
            t->dispatch_event(e);
            break;
        }
    }
}

}  // namespace llyfr
