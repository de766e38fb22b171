/*
 * Runs the display tree: it composes matrices from the parent chain, measures bounds, tests
 * points, records what must be redrawn, and keeps child lists and parent pointers in step.
 * Containers own their children through shared pointers, while a child holds a bare pointer back
 * up, so each insertion, removal and destruction has to set or clear that pointer. Masks form a
 * second set of links across the tree: a user owns its mask and the mask lists its users. Changes
 * raise damage flags that climb to the root and cross to mask users, and the screen renderer
 * clears them. Edits to the tree of a stage announce themselves to it before the child list
 * changes.
 */
#include "platform/display/DisplayObject.hpp"

#include <algorithm>
#include <vector>

#include "platform/display/Container.hpp"
#include "platform/display/Stage.hpp"
#include "platform/log/Log.hpp"

namespace llyfr {

DisplayObject::DisplayObject() = default;

namespace {
void forget_user(std::vector<DisplayObject*>& users, const DisplayObject* user) {
    auto it = std::find(users.begin(), users.end(), user);
    if (it != users.end()) users.erase(it);
}
}  // namespace

// Only the link to the own mask needs undoing. This object cannot still be listed as a mask
// itself, because its users hold shared pointers that would have kept it alive.
DisplayObject::~DisplayObject() {
    if (_mask) forget_user(_mask->_mask_users, this);
}

// Walks to the root on every call, so the answer follows the tree at once; a tree whose root is
// not a Stage gives null.
Stage* DisplayObject::stage() const {
    const DisplayObject* r = root();
    return const_cast<Stage*>(dynamic_cast<const Stage*>(r));
}

const DisplayObject* DisplayObject::root() const {
    const DisplayObject* o = this;
    while (o->_parent) o = o->_parent;
    return o;
}

void DisplayObject::remove_from_parent() {
    if (_parent) _parent->remove_child(this);
}

std::string DisplayObject::describe() const {
    if (!_name.empty()) return "'" + _name + "'";
    return std::string("(unnamed ") + kind() + ")";
}

double DisplayObject::width() const { return bounds().width; }
double DisplayObject::height() const { return bounds().height; }

// Each container's matrix goes on the left, so the innermost transform applies first. A point at x
// 0 in an object at x 5, inside a root at x 10 with scale 2, lands at 10 + 2 * 5 = 20. The root's
// own matrix is included.
Matrix DisplayObject::global_matrix() const {
    Matrix m = local_matrix();
    for (const DisplayObject* p = _parent; p; p = p->_parent) m = p->local_matrix() * m;
    return m;
}

Point DisplayObject::local_to_global(Point p) const { return global_matrix().apply(p); }

std::optional<Point> DisplayObject::global_to_local(Point p) const {
    auto inv = global_matrix().inverted();
    if (!inv) return std::nullopt;
    return inv->apply(p);
}

namespace {

// `m` takes o's local coordinates to the space being measured. A child at x 10 in a container at x
// 100 is measured with an offset of 110. Only children that serve as masks are left out; `o`
// itself is measured even when it is one.
Rect bounds_under(const DisplayObject& o, const Matrix& m) {
    Rect r = m.apply(o.content_bounds());
    if (auto* c = dynamic_cast<const Container*>(&o)) {
        for (auto& k : c->children()) {
            if (k->is_mask()) continue;
            r = r.united(bounds_under(*k, m * k->local_matrix()));
        }
    }
    return r;
}

// Hit of `o` and its subtree at `g` (root coordinates), `m` being o's matrix to the root.
bool hit_global(const DisplayObject& o, Point g, const Matrix& m, bool shape, bool as_mask);

bool mask_lets_through(const DisplayObject& o, Point g) {
    const auto& mask = o.mask();
    if (!mask) return true;
    // A mask whose own subtree holds its user would test itself for ever; inside its own test
    // it lets nothing through (the renderer draws nothing there either).
    thread_local std::vector<const DisplayObject*> testing;
    // The list holds the masks under test on this thread, pushed before the nested test and popped
    // after it, so re-entry is noticed at any depth.
    if (std::find(testing.begin(), testing.end(), mask.get()) != testing.end()) return false;
    testing.push_back(mask.get());
    // The mask is tested by its drawn shape even when the caller asked for boxes. The last
    // argument lifts the visibility and is-a-mask checks for the mask itself, which would
    // otherwise fail at once.
    bool hit = hit_global(*mask, g, o.mask_global_matrix(), true, true);
    testing.pop_back();
    return hit;
}

// The point stays in root coordinates through the recursion and is turned into local ones at each
// object, since masks are placed by their own matrices. In box mode each object's own box is
// tested separately, so a point in the gap between two children misses even though it lies in
// their common bounds.
bool hit_global(const DisplayObject& o, Point g, const Matrix& m, bool shape, bool as_mask) {
    if (!as_mask && (!o.visible() || o.is_mask())) return false;
    if (!mask_lets_through(o, g)) return false;
    auto inv = m.inverted();
    // A matrix without an inverse, as with a scale of 0, covers no area, so neither the object nor
    // its children can be hit.
    if (!inv) return false;
    Point local = inv->apply(g);
    if (shape) {
        if (o.hit_content(local)) return true;
    } else if (o.content_bounds().contains(local)) {
        return true;
    }
    if (auto* c = dynamic_cast<const Container*>(&o)) {
        for (auto& k : c->children())
            if (hit_global(*k, g, m * k->local_matrix(), shape, false)) return true;
    }
    return false;
}

}  // namespace

Rect DisplayObject::subtree_bounds() const { return bounds_under(*this, Matrix{}); }

Rect DisplayObject::bounds(const DisplayObject* space) const {
    Matrix m = local_matrix();
    if (space) {
        auto inv = space->global_matrix().inverted();
        if (!inv) return {};
        // Goes up to the root and down into `space`: with plain offsets, an object at global x 50
        // seen from a space at global x 30 starts at 20. Both must share a root for the result to
        // mean anything. A space that cannot be inverted gives an empty rectangle.
        m = *inv * global_matrix();
    }
    return bounds_under(*this, m);
}

void DisplayObject::set_mask(std::shared_ptr<DisplayObject> mask) {
    _mask_scripted = true;
    assign_mask(std::move(mask));
}

void DisplayObject::apply_timeline_mask(std::shared_ptr<DisplayObject> mask) {
    if (!_mask_scripted) assign_mask(std::move(mask));
}

void DisplayObject::assign_mask(std::shared_ptr<DisplayObject> mask) {
    // Leaving early on the same mask also keeps this object from being listed twice among its
    // users; forget_user erases a single entry.
    if (mask == _mask) return;
    if (_mask) {
        // Must come before the check for remaining users, which decides whether the old mask
        // becomes visible again.
        forget_user(_mask->_mask_users, this);
        // A mask no longer in use is drawn again where it is in the tree.
        if (_mask->_mask_users.empty()) _mask->mark_changed();
    }
    _mask = std::move(mask);
    if (_mask) {
        if (_mask->_mask_users.empty()) _mask->mark_changed();  // no longer drawn itself
        _mask->_mask_users.push_back(this);
    }
    mark_changed();
}

// [SECTION] damage

void DisplayObject::mark_changed() {
    if (_damage & DAMAGE_SELF) return;
    // Set before the mask users are told, so that objects masking one another in a ring stop at
    // the check above instead of recursing for ever.
    _damage |= DAMAGE_SELF;
    notify_mask_users();
    if (_parent) _parent->mark_inside_changed();
}

void DisplayObject::mark_inside_changed() {
    for (DisplayObject* o = this; o; o = o->_parent) {
        // Flags set here before mean the containers above are flagged already.
        if (o->_damage & DAMAGE_INSIDE) return;
        o->_damage |= DAMAGE_INSIDE;
        o->notify_mask_users();
    }
}

// What a mask shows through changes with the mask's own drawing.
void DisplayObject::notify_mask_users() {
    for (DisplayObject* user : _mask_users) user->mark_changed();
}

// Follows the mask's own chain when it has a parent; otherwise the mask borrows the user's
// container, and if neither has one its local matrix stands alone.
Matrix DisplayObject::mask_global_matrix() const {
    if (!_mask) return {};
    if (_mask->_parent) return _mask->global_matrix();
    if (_parent) return _parent->global_matrix() * _mask->local_matrix();
    return _mask->local_matrix();
}

// hit_global looks only from this object downwards, so the containers above are checked here
// first.
bool DisplayObject::hit_test_point(Point global, bool shape) const {
    // Containers above must be visible and their masks must let the point through.
    for (const DisplayObject* p = _parent; p; p = p->_parent) {
        if (!p->_visible) return false;
        if (!mask_lets_through(*p, global)) return false;
    }
    return hit_global(*this, global, global_matrix(), shape, false);
}

bool DisplayObject::mask_allows(Point global) const { return mask_lets_through(*this, global); }

bool DisplayObject::hit_subtree(Point in_parent, bool shape) const {
    return hit_global(*this, in_parent, local_matrix(), shape, false);
}

// The pointer leads into the map and stays valid until that key is removed; setting the key again
// changes the text behind it.
const std::string* DisplayObject::property(const std::string& key) const {
    auto it = _props.find(key);
    return it == _props.end() ? nullptr : &it->second;
}

bool DisplayObject::dispatch_event(Event& event) {
    event._target = this;
    if (!event.bubbles()) {
        deliver_here(event);
        return !event._stopped;
    }
    // The path is fixed before delivery: listeners may change the tree.
    std::vector<std::shared_ptr<DisplayObject>> keep;
    // Raw pointers give the order, and `keep` holds the shared objects alive should a listener
    // drop them. An object not owned by a shared pointer is still delivered to, but its owner must
    // keep it alive.
    std::vector<DisplayObject*> path;
    for (DisplayObject* o = this; o; o = o->_parent) {
        path.push_back(o);
        if (auto s = o->weak_from_this().lock()) keep.push_back(std::move(s));
    }
    for (DisplayObject* o : path) {
        o->deliver_here(event);
        if (event._stopped) break;
    }
    return !event._stopped;
}

// Writes the fields directly, because the setters would mark the object as scripted. It does not
// consult that flag itself: replace_child relies on this to copy a state in any case, and other
// callers must ask scripted() first.
void DisplayObject::apply_timeline_state(const ChildState& s) {
    if (state() == s) return;
    _x = s.x;
    _y = s.y;
    _scale_x = s.scale_x;
    _scale_y = s.scale_y;
    _rotation = s.rotation;
    _alpha = s.alpha;
    _visible = s.visible;
    _dirty = true;
    mark_changed();
}

// ---------------------------------------------------------------------------------------------

Container::~Container() {
    // Children may outlive the container through other shared pointers, and would be left pointing
    // at a dead parent.
    for (auto& c : _children) c->_parent = nullptr;
}

DisplayObject* Container::add_child(DisplayObjectPtr child) {
    return add_child_at(std::move(child), _children.size());
}

DisplayObject* Container::add_child_at(DisplayObjectPtr child, size_t index) {
    if (!child || child.get() == this) return nullptr;
    // A container cannot go inside itself.
    if (auto* asc = dynamic_cast<Container*>(child.get()); asc && asc->contains(this)) {
        log_line("Container " + describe() + ": cannot add " + child->describe() +
                 ", it holds this container");
        return nullptr;
    }
    // Already a child here, so this is only a move within the list; `index` then means the final
    // position.
    if (child->_parent == this) {
        set_child_index(child.get(), index);
        return child.get();
    }
    if (auto* st = stage()) st->clips_changing();
    // The returned pointer is dropped, but `child` still holds a reference, so the object survives
    // the change of container.
    if (child->_parent) child->_parent->remove_child(child.get());
    if (index > _children.size()) index = _children.size();
    child->_parent = this;
    DisplayObject* raw = child.get();
    _children.insert(_children.begin() + static_cast<long>(index), std::move(child));
    // Flags the child may carry from before belong to no container chain: set them anew.
    raw->_damage |= DAMAGE_SELF;
    raw->notify_mask_users();
    mark_inside_changed();
    return raw;
}

DisplayObjectPtr Container::remove_child(DisplayObject* child) {
    int i = child_index(child);
    if (i < 0) return nullptr;
    return remove_child_at(static_cast<size_t>(i));
}

DisplayObjectPtr Container::remove_child_at(size_t index) {
    if (index >= _children.size()) return nullptr;
    Stage* st = stage();
    // Told before the list changes, while the old arrangement is still in place.
    if (st) st->clips_changing();
    DisplayObjectPtr c = std::move(_children[index]);
    _children.erase(_children.begin() + static_cast<long>(index));
    c->_parent = nullptr;
    if (st) {
        st->object_removed(c.get());
        // Where it drew is uncovered.
        st->add_damage(c->_drawn);
    }
    // The area has been handed to the stage above; a later return to the tree starts with nothing
    // drawn.
    c->_drawn = {};
    c->notify_mask_users();  // a mask out of the tree is placed beside its user instead
    mark_inside_changed();
    return c;
}

// Takes the topmost child each time, so no others shift, and each one gets the full removal steps.
void Container::remove_all_children() {
    while (!_children.empty()) remove_child_at(_children.size() - 1);
}

bool Container::replace_child(DisplayObject* child, DisplayObjectPtr replacement) {
    int index = child_index(child);
    if (index < 0 || !replacement || replacement.get() == child || replacement.get() == this) return false;
    if (auto* asc = replacement->as_container(); asc && asc->contains(this)) return false;
    if (auto* st = stage()) st->clips_changing();
    // Keeps the old object alive past its removal, as the mask comparison at the end still needs
    // it.
    DisplayObjectPtr old = _children[static_cast<size_t>(index)];
    DisplayObject& r = *replacement;
    r.set_name(old->name());
    r.apply_timeline_state(old->state());
    r._scripted = old->_scripted;
    r._mouse_enabled = old->_mouse_enabled;
    r._hand_cursor = old->_hand_cursor;
    if (auto* from = old->as_container(); from && r.as_container())
        r.as_container()->set_mouse_children(from->mouse_children());
    r.set_mask(old->mask());
    old->set_mask(nullptr);
    if (replacement->_parent) {
        replacement->_parent->remove_child(replacement.get());
        // The replacement may have been a lower sibling. With A, B, C and C replaced by A, C moves
        // from index 2 to 1 once A has left.
        index = child_index(child);
    }
    remove_child_at(static_cast<size_t>(index));
    replacement->_parent = this;
    _children.insert(_children.begin() + index, std::move(replacement));
    // Siblings masked by the old object are masked by its successor.
    for (auto& c : _children)
        if (c->mask() == old) c->set_mask(_children[static_cast<size_t>(index)]);
    return true;
}

int Container::child_index(const DisplayObject* child) const {
    for (size_t i = 0; i < _children.size(); ++i)
        if (_children[i].get() == child) return static_cast<int>(i);
    return -1;
}

void Container::set_child_index(DisplayObject* child, size_t index) {
    int i = child_index(child);
    if (i < 0) return;
    // The list holds at least `child` here, so size() - 1 cannot wrap. raise_to_top passes size()
    // and relies on this clamp.
    if (index > _children.size() - 1) index = _children.size() - 1;
    if (static_cast<size_t>(i) == index) return;
    if (auto* st = stage()) st->clips_changing();
    DisplayObjectPtr c = std::move(_children[static_cast<size_t>(i)]);
    _children.erase(_children.begin() + i);
    // The index counts after the erase: moving A to 2 in A, B, C, D gives B, C, A, D.
    _children.insert(_children.begin() + static_cast<long>(index), c);
    // What it overlaps is now drawn in another order.
    c->mark_changed();
}

// Climbs from `o` rather than searching downwards, so the cost is the depth of `o`. Null gives
// false.
bool Container::contains(const DisplayObject* o) const {
    for (; o; o = o->parent())
        if (o == this) return true;
    return false;
}

DisplayObject* Container::child_by_name(std::string_view name) const {
    for (auto& c : _children)
        if (c->name() == name) return c.get();
    return nullptr;
}

namespace {
// For "scene.seed_btn.seed" the dots are found at 5 and 14, so the steps start at 0, 6 and 15. A
// step taken from an object that is not a container counts as a miss, and `on_miss` receives the
// last object reached.
template <class OnMiss>
DisplayObject* walk_path(const Container& start, std::string_view path, OnMiss&& on_miss) {
    const DisplayObject* at = &start;
    size_t pos = 0;
    while (true) {
        size_t dot = path.find('.', pos);
        std::string_view step =
            path.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos);
        auto* c = dynamic_cast<const Container*>(at);
        DisplayObject* next = c ? c->child_by_name(step) : nullptr;
        if (!next) {
            on_miss(*at, step);
            return nullptr;
        }
        at = next;
        if (dot == std::string_view::npos) return next;
        pos = dot + 1;
    }
}
}  // namespace

DisplayObject* Container::find(std::string_view dotted_path) const {
    if (dotted_path.empty()) return nullptr;
    return walk_path(*this, dotted_path, [](const DisplayObject&, std::string_view) {});
}

DisplayObject* Container::find_or_log(std::string_view dotted_path) const {
    if (dotted_path.empty()) {
        log_line(std::string(kind()) + " " + describe() + ": empty object path");
        return nullptr;
    }
    return walk_path(*this, dotted_path, [&](const DisplayObject& at, std::string_view step) {
        log_line(std::string(kind()) + " " + describe() + ": no object at \"" + std::string(dotted_path) +
                 "\" (" + at.describe() + " has no child '" + std::string(step) + "')");
    });
}

// Turns a raw pointer into a shared one that can keep the child alive; direct children only.
DisplayObjectPtr Container::shared_child(const DisplayObject* child) const {
    for (auto& c : _children)
        if (c.get() == child) return c;
    return nullptr;
}

}  // namespace llyfr
