#include "platform/render/Renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/display/Container.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/CairoHandles.hpp"
#include "platform/render/RenderContext.hpp"

namespace llyfr {

namespace {

// Masks nested deeper than this (a mask inside a mask's drawing ...) draw nothing.
constexpr int MAX_MASK_DEPTH = 16;

bool usable(const Matrix& m) { return Renderer::drawable_matrix(m); }

cairo_matrix_t to_cairo(const Matrix& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }

Rect local_bounds(const DisplayObject& o) { return o.subtree_bounds(); }

// Matrix of `node` relative to `ancestor`'s coordinates, when `ancestor` is above it.
std::optional<Matrix> path_matrix(const DisplayObject& ancestor, const DisplayObject& node) {
    Matrix m;
    for (const DisplayObject* o = &node; o; o = o->parent()) {
        if (o == &ancestor) return m;
        m = o->local_matrix() * m;
    }
    return std::nullopt;
}

class Walker {
public:
    // `root_space`: from the root's own coordinates to the target's pixels.
    Walker(cairo_t* cr, int width, int height, const DisplayObject& root, const Matrix& root_space)
        : _cr(cr),
          _target{0, 0, static_cast<double>(width), static_cast<double>(height)},
          _root(root),
          _root_space(root_space) {}

    // Screen drawing: `screen` as in Renderer::ScreenOptions (screen records mapped by
    // `records_at`); with `cull`, objects are skipped unless where they drew meets it.
    void set_screen(bool screen, const PixelRect* cull, const Matrix& records_at) {
        _screen = screen;
        _cull = cull;
        _records_at = records_at;
    }

    // Draws the root as it is in itself.
    void draw_root() {
        if (!usable(_root_space)) return;
        draw_body(_root, _root_space);
    }

    // Looks for the topmost drawing that hides all of `rect` (target pixels) under opaque
    // pixels, reached from `root` (placed by `parent`, as draw_child places it) through
    // containers that draw straight into the target. Found, the next draw_child leaves out
    // everything painted before it, and it too when `cover()` is a copy. Needs the cull of
    // set_screen, which must lie inside `rect`'s.
    bool find_cover(const DisplayObject& root, const Matrix& parent, const PixelRect& rect) {
        _cover_path.clear();
        _cover = {};
        _skipping = _cull && search_cover(root, parent, rect);
        return _skipping;
    }
    const OpaqueCover& cover() const { return _cover; }

    // Draws `o`, a child placed by `parent` (the matrix of its container's coordinates).
    void draw_child(const DisplayObject& o, const Matrix& parent) {
        // Below the cover: hidden. Only the cover's ancestors go on, to reach it.
        if (_skipping && std::find(_cover_path.begin(), _cover_path.end(), &o) == _cover_path.end()) return;
        if (!o.visible() || o.is_mask()) return;
        double alpha = std::clamp(o.alpha(), 0.0, 1.0);
        if (!(alpha > 0)) return;
        // A mask's drawing is not on the screen, so it has no records to go by.
        // Inside a group every child draws: Cairo composites onto a group it knows to be still
        // empty in another way (to the last bit), so skipping one would change the others.
        if (_cull && _mask_depth == 0 && _group_depth == 0 && culled(o)) return;
        Matrix m = parent * o.local_matrix();
        if (!usable(m)) return;
        const auto& mask = o.mask();
        if (alpha >= 1 && !mask) {
            draw_body(o, m);
            return;
        }

        std::optional<Matrix> mask_m;
        if (mask) {
            mask_m = mask_matrix(*mask, parent);
            if (!mask_m || _mask_depth >= MAX_MASK_DEPTH || drawing_mask(*mask)) return;  // nothing shows
        }
        // From the geometry alone, never from a clip, so that a group comes out the same in
        // every repaint that holds it whole.
        Rect area;
        if (_screen) {
            // Sized by where the group drew at the screen renderer's last frame: whenever that
            // changes it repaints the group whole, so every repaint samples it alike.
            PixelRect r =
                PixelRect::covering(_records_at.apply(o.drawn_on_screen()), Renderer::SCREEN_MARGIN);
            area = Rect{double(r.x), double(r.y), double(r.width), double(r.height)}.intersected(_target);
        } else {
            area = m.apply(local_bounds(o)).intersected(_target);
            if (mask) area = area.intersected(mask_m->apply(local_bounds(*mask)));
        }
        if (area.empty()) return;

        cairo_t* cr = _cr;
        cairo_save(cr);
        cairo_identity_matrix(cr);
        // On screen a group is made whole whatever part of the screen is repainted: a group
        // that starts elsewhere would sample turned pictures at other fractions of a pixel.
        if (_screen) cairo_reset_clip(cr);
        // Groups are as large as the clip: keep them to what the object can cover.
        double l = std::floor(area.x) - 1, t = std::floor(area.y) - 1;
        cairo_rectangle(cr, l, t, std::ceil(area.right()) + 1 - l, std::ceil(area.bottom()) + 1 - t);
        cairo_clip(cr);
        cairo_push_group(cr);
        ++_group_depth;
        draw_body(o, m);
        --_group_depth;
        if (_screen) {
            // Composited under the clip of the repaint, whole pixels onto whole pixels.
            CairoPattern content(cairo_pop_group(cr));
            CairoPattern coverage;
            if (mask) {
                cairo_push_group(cr);
                _masks.push_back(mask.get());
                ++_mask_depth;
                draw_body(*mask, *mask_m);
                --_mask_depth;
                _masks.pop_back();
                coverage = CairoPattern(cairo_pop_group(cr));
            }
            cairo_restore(cr);
            cairo_save(cr);
            cairo_identity_matrix(cr);
            if (mask && alpha < 1) cairo_push_group(cr);
            cairo_set_source(cr, content.get());
            if (mask)
                cairo_mask(cr, coverage.get());
            else
                cairo_paint_with_alpha(cr, alpha);
            if (mask && alpha < 1) {
                cairo_pop_group_to_source(cr);
                cairo_paint_with_alpha(cr, alpha);
            }
        } else if (mask) {
            CairoPattern content(cairo_pop_group(cr));
            cairo_push_group(cr);
            _masks.push_back(mask.get());
            ++_mask_depth;
            draw_body(*mask, *mask_m);
            --_mask_depth;
            _masks.pop_back();
            CairoPattern coverage(cairo_pop_group(cr));
            cairo_identity_matrix(cr);
            if (alpha < 1) cairo_push_group(cr);
            cairo_set_source(cr, content.get());
            cairo_mask(cr, coverage.get());
            if (alpha < 1) {
                cairo_pop_group_to_source(cr);
                cairo_paint_with_alpha(cr, alpha);
            }
        } else {
            cairo_pop_group_to_source(cr);
            cairo_identity_matrix(cr);
            cairo_paint_with_alpha(cr, alpha);
        }
        cairo_restore(cr);
    }

private:
    // Own drawing, then the children, bottom first.
    void draw_body(const DisplayObject& o, const Matrix& m) {
        cairo_matrix_t cm = to_cairo(m);
        cairo_set_matrix(_cr, &cm);
        // On the way to the cover, its ancestors' own drawings lie under it; a copied cover is
        // on the target already.
        bool own = !_skipping;
        if (_skipping && &o == _cover_path.back()) {
            _skipping = false;
            own = !_cover.pixels;
        }
        if (own) {
            RenderContext ctx(_cr, std::sqrt(std::abs(m.determinant())));
            ctx.set_screen(_screen);
            o.draw_content(ctx);
        }
        if (auto* c = dynamic_cast<const Container*>(&o)) {
            for (auto& k : c->children()) draw_child(*k, m);
        }
    }

    // Where the mask of `o` draws in target pixels. A mask in the tree keeps its own place;
    // one outside it is placed as a sibling of `o`.
    std::optional<Matrix> mask_matrix(const DisplayObject& mask, const Matrix& parent) {
        if (!mask.parent()) return parent * mask.local_matrix();
        if (auto p = path_matrix(_root, mask)) return _root_space * *p;
        // The mask lies outside what is drawn: place it through the shared root.
        auto inv = _root.global_matrix().inverted();
        if (!inv) return std::nullopt;
        Matrix m = _root_space * *inv * mask.global_matrix();
        if (!usable(m)) return std::nullopt;
        return m;
    }

    bool culled(const DisplayObject& o) const {
        return !_cull->intersects(
            PixelRect::covering(_records_at.apply(o.drawn_on_screen()), Renderer::SCREEN_MARGIN));
    }

    // Topmost first: the children from the top, then the own drawing. Only what draw_child
    // draws straight (no group) can hide what is under it on the target.
    bool search_cover(const DisplayObject& o, const Matrix& parent, const PixelRect& rect) {
        if (!o.visible() || o.is_mask() || o.mask() || !(o.alpha() >= 1) || culled(o)) return false;
        Matrix m = parent * o.local_matrix();
        if (!usable(m)) return false;
        _cover_path.push_back(&o);
        if (auto* c = dynamic_cast<const Container*>(&o)) {
            const auto& kids = c->children();
            for (auto k = kids.rbegin(); k != kids.rend(); ++k)
                if (search_cover(**k, m, rect)) return true;
        }
        if (o.opaque_cover(m, rect, _cover)) return true;
        _cover_path.pop_back();
        return false;
    }

    bool drawing_mask(const DisplayObject& mask) const {
        return std::find(_masks.begin(), _masks.end(), &mask) != _masks.end();
    }

    cairo_t* _cr;
    Rect _target;
    const DisplayObject& _root;
    Matrix _root_space;
    std::vector<const DisplayObject*> _masks;
    int _mask_depth = 0;
    int _group_depth = 0;
    bool _screen = false;
    const PixelRect* _cull = nullptr;
    Matrix _records_at;
    // The cover found by find_cover and the objects from the root down to it; while
    // `_skipping`, draw_child has not reached it yet.
    std::vector<const DisplayObject*> _cover_path;
    OpaqueCover _cover;
    bool _skipping = false;
};

struct TargetSurface {
    explicit TargetSurface(PixelTarget t)
        : surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(t.pixels),
                                                      t.opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                                      t.width, t.height, t.stride)),
          cr(cairo_create(surface.get())) {}
    explicit TargetSurface(Image& image) : TargetSurface(PixelTarget::of(image)) {}
    CairoSurface surface;
    CairoContext cr;
};

}  // namespace

bool Renderer::drawable_matrix(const Matrix& m) {
    double det = m.determinant();
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty) && det != 0 && std::isfinite(det);
}

bool Renderer::upright(const Matrix& m, bool unit_scale) {
    if (!(std::abs(m.b) < 1e-9 && std::abs(m.c) < 1e-9 && m.a > 0 && m.d > 0)) return false;
    if (!unit_scale) return true;
    return std::abs(m.a - 1) < 1e-9 && std::abs(m.d - 1) < 1e-9 && whole(m.tx) && whole(m.ty);
}

void Renderer::draw_into(Image& target, const DisplayObject& root, const Matrix& at) {
    if (target.empty()) return;
    {
        TargetSurface s(target);
        Walker(s.cr.get(), target.width(), target.height(), root, at).draw_root();
        cairo_surface_flush(s.surface.get());
    }
    target.touch();
}

namespace {
std::shared_ptr<Image> new_capture(const DisplayObject& root, int width, int height, Color fill) {
    int w = std::clamp(width, 0, Image::MAX_SIDE), h = std::clamp(height, 0, Image::MAX_SIDE);
    if (w != width || h != height)
        log_line("Renderer: a picture of " + root.describe() + " asked for " + std::to_string(width) + " x " +
                 std::to_string(height) + " px; made " + std::to_string(w) + " x " + std::to_string(h));
    return std::make_shared<Image>(w, h, fill);
}
}  // namespace

std::shared_ptr<Image> Renderer::snapshot(const DisplayObject& root, int width, int height, Color fill) {
    auto image = new_capture(root, width, height, fill);
    draw_into(*image, root);
    return image;
}

std::shared_ptr<Image> Renderer::cut_out(const DisplayObject& content, const Matrix& content_at,
                                         const DisplayObject& shape, const Matrix& shape_at, int width,
                                         int height) {
    auto image = new_capture(content, width, height, Color::transparent());
    if (image->empty()) return image;
    {
        TargetSurface s(*image);
        cairo_t* cr = s.cr.get();
        Walker(cr, image->width(), image->height(), content, content_at).draw_root();
        // The shape's coverage, drawn alone, then kept as the alpha of what is there. The group
        // pattern keeps the matrix of its push, so both happen in device space.
        cairo_identity_matrix(cr);
        cairo_push_group(cr);
        Walker(cr, image->width(), image->height(), shape, shape_at).draw_root();
        CairoPattern coverage(cairo_pop_group(cr));
        cairo_identity_matrix(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
        cairo_set_source(cr, coverage.get());
        cairo_paint(cr);
        cairo_surface_flush(s.surface.get());
    }
    image->touch();
    return image;
}

void Renderer::render_screen(const DisplayObject& root, Image& target, Color background, const Matrix& at) {
    if (target.empty()) return;
    target.fill(background);
    {
        TargetSurface s(target);
        // The root's own coordinates are those of the screen; its transform applies on top.
        Walker w(s.cr.get(), target.width(), target.height(), root, at * root.local_matrix());
        Matrix parent = at;
        w.draw_child(root, parent);
        cairo_surface_flush(s.surface.get());
    }
    target.touch();
}

long long Renderer::render_screen(const DisplayObject& root, PixelTarget target, Color background,
                                  const Matrix& at, const ScreenOptions& options) {
    if (target.empty()) return 0;
    const PixelRect frame{0, 0, target.width, target.height};
    // The background as Image::fill writes it, so that every way of drawing the screen agrees.
    const uint32_t bg = Image::premultiplied(background);
    auto row_of = [&](int y) {
        return reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(target.pixels) +
                                           static_cast<size_t>(y) * target.stride);
    };
    auto fill = [&](const PixelRect& r) {
        for (int y = r.y; y < r.bottom(); ++y) std::fill(row_of(y) + r.x, row_of(y) + r.right(), bg);
    };
    // Opaque pixels put on the target as they are: what OVER would make of them on anything.
    auto copy = [&](const PixelRect& r, const OpaqueCover& from) {
        for (int y = r.y; y < r.bottom(); ++y) {
            const auto* src =
                reinterpret_cast<const uint32_t*>(reinterpret_cast<const unsigned char*>(from.pixels) +
                                                  static_cast<size_t>(y - from.y) * from.stride);
            std::memcpy(row_of(y) + r.x, src + (r.x - from.x), static_cast<size_t>(r.width) * 4);
        }
    };
    TargetSurface s(target);
    cairo_t* cr = s.cr.get();
    long long covered = 0;
    // `r`: the part of the target being painted (all of it, or one rectangle under a clip).
    auto paint = [&](const PixelRect& r) {
        Walker w(cr, target.width, target.height, root, at * root.local_matrix());
        const PixelRect* cull = options.cull_by_records ? &r : nullptr;
        w.set_screen(options.screen, cull, at);
        // Where something opaque hides the whole rectangle, neither the background nor what
        // lies under it is painted, and a picture is copied rather than blended.
        if (options.screen && cull && w.find_cover(root, at, r)) {
            if (w.cover().pixels) copy(r, w.cover());
            covered += r.area();
        } else {
            fill(r);
        }
        w.draw_child(root, at);
    };
    if (options.clip.empty()) {
        paint(frame);
    } else {
        // One rectangle at a time: a clip of one whole-pixel box keeps what is wholly inside it
        // exactly as an unclipped paint draws it (a clip of several boxes may cut between them).
        for (const PixelRect& r : options.clip) {
            PixelRect c = r.intersected(frame);
            if (c.empty()) continue;
            cairo_save(cr);
            cairo_rectangle(cr, c.x, c.y, c.width, c.height);
            cairo_clip(cr);
            paint(c);
            cairo_restore(cr);
        }
    }
    cairo_surface_flush(s.surface.get());
    return covered;
}

}  // namespace llyfr
