#include "platform/render/ScreenRenderer.hpp"

#include <cmath>

#include "platform/display/Container.hpp"
#include "platform/display/Stage.hpp"

namespace llyfr {

namespace {

// Walks after the first one, in a frame, for marks that the walk itself made (a mask moved by
// its container shows its users elsewhere). More would mean a mask cycle; the next frame
// catches up.
constexpr int MAX_WALKS = 4;

// Target pixels between a drawing that must not be cut and the edge of the rectangle that
// repaints it. Cairo samples a turned picture, and sizes a group, a little beyond what it
// covers, and a clip that near still changes the last bit.
constexpr int WHOLE_MARGIN = 4;

bool inside(const DisplayObject& o, const DisplayObject& root) {
    for (const DisplayObject* p = &o; p; p = p->parent())
        if (p == &root) return true;
    return false;
}

Rect finite_or_empty(const Rect& r) {
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height))
        return {};
    return r;
}

Rect grown(const Rect& r, double by) {
    if (r.empty()) return r;
    return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

// Where the mask of `o` lets it draw, in screen space: a mask in a tree keeps its own place,
// one outside any tree is placed beside `o` (as the renderer draws them).
Rect mask_area(const DisplayObject& o, const Matrix& parent) {
    const DisplayObject& mask = *o.mask();
    Matrix m = mask.parent() ? mask.global_matrix() : parent * mask.local_matrix();
    return finite_or_empty(m.apply(mask.subtree_bounds()));
}

}  // namespace

ScreenRenderer::ScreenRenderer(Stage& stage, Color background) : _stage(stage), _background(background) {}

PixelRect ScreenRenderer::device(const Rect& r, int margin) const {
    return PixelRect::covering(_at.apply(r), margin).intersected({0, 0, _width, _height});
}

void ScreenRenderer::add(const Rect& r) {
    if (r.empty()) return;
    _region.add(device(r));
}

// Widens `r` by every drawing under `o` that it touches and that must not be cut.
void ScreenRenderer::grow(const DisplayObject& o, const Matrix& parent, PixelRect& r) const {
    if (o._drawn.empty() || !r.intersects(device(o._drawn))) return;
    const Matrix m = parent * o.local_matrix();
    if (o.alpha() < 1 || o.mask()) {
        // Drawn as a group: all of it, or the group would be cut.
        r = r.united(device(o._drawn, WHOLE_MARGIN));
        return;
    }
    if (Rect own = o.content_bounds(); !own.empty() && !o.exact_when_cut(_at * m, _width, _height))
        r = r.united(device(m.apply(own).intersected(o._drawn), WHOLE_MARGIN));
    if (auto* c = o.as_container())
        for (auto& k : c->children()) grow(*k, m, r);
}

std::vector<PixelRect> ScreenRenderer::keep_whole(std::vector<PixelRect> rects, bool& full) {
    // Growing one rectangle can make it meet more drawings, and merging can too: go on until
    // nothing changes (within bounds; else the whole frame).
    for (int round = 0; round < 16; ++round) {
        DamageRegion merged(_width, _height);
        for (PixelRect r : rects) {
            for (PixelRect before; !(before == r);) {
                before = r;
                grow(_stage, Matrix{}, r);
            }
            merged.add(r);
        }
        if (merged.full()) break;
        auto next = merged.rects();
        if (next == rects) return rects;
        rects = std::move(next);
    }
    full = true;
    return {PixelRect{0, 0, _width, _height}};
}

DamageRegion ScreenRenderer::collect(int width, int height, const Matrix& at, bool whole) {
    _region.reset(width, height);
    if (_first || whole || width != _width || height != _height || !(at == _at)) {
        _region.add_all();
        // Every record and every placement is taken anew.
        _stage._damage |= DisplayObject::DAMAGE_SELF;
        _first = false;
    }
    _width = width;
    _height = height;
    _at = at;
    // Two target pixels, in design units.
    double scale = std::min(std::hypot(at.a, at.b), std::hypot(at.c, at.d));
    _pad = scale > 0 ? 2.0 / scale : 2.0;

    // Objects that draw differently once they stayed put for a frame.
    for (auto& w : std::exchange(_revisit, {}))
        if (auto o = w.lock()) const_cast<DisplayObject&>(*o).mark_changed();

    // What the target shows, in design units (the stage's rectangle when `at` maps it onto the
    // target exactly, as a letterbox does).
    Rect screen{0, 0, double(_stage.stage_width()), double(_stage.stage_height())};
    if (auto inv = at.inverted()) screen = inv->apply(Rect{0, 0, double(width), double(height)});
    for (int walk = 0; walk < MAX_WALKS; ++walk) {
        _more = false;
        visit(_stage, Matrix{}, screen, true, nullptr);
        if (!_more) break;
    }
    for (const Rect& r : _stage.take_damage()) add(r.intersected(screen));
    _revisit = std::move(_revisit_next);
    _revisit_next.clear();
    return _region;
}

ScreenRenderer::Frame ScreenRenderer::render(PixelTarget target, const Matrix& at, bool whole) {
    Frame f;
    if (target.empty()) return f;
    DamageRegion region = collect(target.width, target.height, at, whole);
    if (region.empty()) return f;
    f.full = region.full();
    f.rects = region.rects();
    if (!f.full) f.rects = keep_whole(std::move(f.rects), f.full);
    for (auto& r : f.rects) f.pixels += r.area();
    Renderer::ScreenOptions o;
    if (!f.full) o.clip = f.rects;
    o.screen = true;
    o.cull_by_records = true;
    f.covered = Renderer::render_screen(_stage, target, _background, at, o);
    ++_painted_frames;
    return f;
}

void ScreenRenderer::notify_users_outside(const DisplayObject& mask, const DisplayObject& self_root) {
    for (DisplayObject* user : mask._mask_users)
        if (!inside(*user, self_root)) {
            user->mark_changed();
            _more = true;
        }
}

// Clears the flags of a subtree that is not drawn where it is (a mask out of the tree), so
// that later changes in it are heard again.
void ScreenRenderer::forget(DisplayObject& o) {
    o._damage = 0;
    o._drawn = {};
    if (auto* c = o.as_container())
        for (auto& k : c->children()) forget(*k);
}

// Returns where `o` and its subtree draw now (screen space). `self_root`: the changed object
// whose subtree is being taken anew, everything in it visited; null on the way to marks.
Rect ScreenRenderer::visit(DisplayObject& o, const Matrix& parent, const Rect& clip, bool drawable,
                           const DisplayObject* self_root) {
    const uint8_t flags = o._damage;
    if (!self_root && !flags) return o._drawn;  // nothing in it changed, nor did its place
    o._damage = 0;
    const Rect old = o._drawn;
    bool changed_here = false;
    if (!self_root && (flags & DisplayObject::DAMAGE_SELF)) {
        self_root = &o;
        changed_here = true;
    }
    // A mask placed anew by a container that changed shows its users through another area.
    if (self_root && self_root != &o && o.is_mask()) notify_users_outside(o, *self_root);

    const Matrix m = parent * o.local_matrix();
    const bool draws =
        drawable && o.visible() && !o.is_mask() && o.alpha() > 0 && Renderer::drawable_matrix(m);
    Rect inner = clip;
    if (draws && o.mask()) {
        // A pixel that the mask's edge and the drawing's edge both touch shows a little of it:
        // meet on pixels, not on the exact edges.
        Rect area = grown(mask_area(o, parent), _pad);
        if (!self_root && !(area == o._mask_area)) {
            // Its mask moved on its own account: what it shows changed everywhere.
            self_root = &o;
            changed_here = true;
        }
        o._mask_area = area;
        inner = inner.intersected(area);
        // A mask drawn nowhere on this stage is not walked: keep its changes heard.
        if (o.mask()->stage() != &_stage) forget(*o.mask());
    }
    if (draws && o.place_on_screen(_at * m)) _revisit_next.push_back(o.weak_from_this());

    // Drawing reaches a little past its bounds (antialiased edges, a picture's filtered
    // border): take that in before a mask cuts it, or a pixel at the mask's edge goes unseen.
    Rect r = draws ? grown(m.apply(o.content_bounds()), _pad).intersected(inner) : Rect{};
    if (auto* c = o.as_container())
        for (auto& k : c->children()) r = r.united(visit(*k, m, inner, draws, self_root));
    if (!draws) r = {};
    r = finite_or_empty(r);
    o._drawn = r;
    // A group comes out as a whole: Cairo composites each drawing onto it by what was drawn
    // before (onto a group still empty otherwise), and the group is sized by where it draws.
    // Whatever changed inside it, all of it is painted again.
    if (draws && (o.alpha() < 1 || o.mask())) changed_here = true;
    if (changed_here) {
        add(old);
        add(r);
    }
    return r;
}

}  // namespace llyfr
