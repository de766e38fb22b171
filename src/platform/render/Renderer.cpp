#include "platform/render/Renderer.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/display/Container.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/CairoHandles.hpp"
#include "platform/render/RenderContext.hpp"

namespace llyfr {

namespace {

// Masks nested deeper than this (a mask inside a mask's drawing ...) draw nothing.
constexpr int MAX_MASK_DEPTH = 16;

bool usable(const Matrix& m) {
    double det = m.determinant();
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty) && det != 0 && std::isfinite(det);
}

cairo_matrix_t to_cairo(const Matrix& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }

// Bounds of the object's own drawing and its subtree in its own coordinates. Masks inside are
// left out, as they are not drawn.
Rect local_bounds(const DisplayObject& o) {
    Rect r = o.content_bounds();
    if (auto* c = dynamic_cast<const Container*>(&o)) {
        for (auto& k : c->children()) {
            if (k->is_mask()) continue;
            r = r.united(k->local_matrix().apply(local_bounds(*k)));
        }
    }
    return r;
}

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

    // Draws the root as it is in itself.
    void draw_root() {
        if (!usable(_root_space)) return;
        draw_body(_root, _root_space);
    }

    // Draws `o`, a child placed by `parent` (the matrix of its container's coordinates).
    void draw_child(const DisplayObject& o, const Matrix& parent) {
        if (!o.visible() || o.is_mask()) return;
        double alpha = std::clamp(o.alpha(), 0.0, 1.0);
        if (!(alpha > 0)) return;
        Matrix m = parent * o.local_matrix();
        if (!usable(m)) return;
        const auto& mask = o.mask();
        if (alpha >= 1 && !mask) {
            draw_body(o, m);
            return;
        }

        Rect area = m.apply(local_bounds(o)).intersected(_target);
        std::optional<Matrix> mask_m;
        if (mask) {
            mask_m = mask_matrix(*mask, parent);
            if (!mask_m || _mask_depth >= MAX_MASK_DEPTH || drawing_mask(*mask)) return;  // nothing shows
            area = area.intersected(mask_m->apply(local_bounds(*mask)));
        }
        if (area.empty()) return;

        cairo_t* cr = _cr;
        cairo_save(cr);
        cairo_identity_matrix(cr);
        // Groups are as large as the clip: keep them to what the object can cover.
        double l = std::floor(area.x) - 1, t = std::floor(area.y) - 1;
        cairo_rectangle(cr, l, t, std::ceil(area.right()) + 1 - l, std::ceil(area.bottom()) + 1 - t);
        cairo_clip(cr);
        cairo_push_group(cr);
        draw_body(o, m);
        if (mask) {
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
        RenderContext ctx(_cr, std::sqrt(std::abs(m.determinant())));
        o.draw_content(ctx);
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

    bool drawing_mask(const DisplayObject& mask) const {
        return std::find(_masks.begin(), _masks.end(), &mask) != _masks.end();
    }

    cairo_t* _cr;
    Rect _target;
    const DisplayObject& _root;
    Matrix _root_space;
    std::vector<const DisplayObject*> _masks;
    int _mask_depth = 0;
};

struct ImageSurface {
    explicit ImageSurface(Image& image)
        : surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image.data()),
                                                      CAIRO_FORMAT_ARGB32, image.width(), image.height(),
                                                      image.stride())),
          cr(cairo_create(surface.get())) {}
    CairoSurface surface;
    CairoContext cr;
};

}  // namespace

void Renderer::draw_into(Image& target, const DisplayObject& root, const Matrix& at) {
    if (target.empty()) return;
    {
        ImageSurface s(target);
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
        ImageSurface s(*image);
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
        ImageSurface s(target);
        // The root's own coordinates are those of the screen; its transform applies on top.
        Walker w(s.cr.get(), target.width(), target.height(), root, at * root.local_matrix());
        Matrix parent = at;
        w.draw_child(root, parent);
        cairo_surface_flush(s.surface.get());
    }
    target.touch();
}

}  // namespace llyfr
