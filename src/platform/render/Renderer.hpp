#pragma once
// Draws the display tree with Cairo into images: the screen (the stage as placed, on a
// background) and captures of any subtree (transition snapshots, previews, cut-outs, saved
// pictures), which work the same headless. All sizes are pixels of the target image.

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/Geometry.hpp"
#include "platform/display/Image.hpp"
#include "platform/render/DamageRegion.hpp"

namespace llyfr {

class DisplayObject;

// Pixels to draw into that the renderer does not own: an Image, or a window's own surface.
struct PixelTarget {
    uint32_t* pixels = nullptr;  // 32-bit words, premultiplied ARGB (or XRGB when opaque)
    int width = 0, height = 0;
    int stride = 0;       // bytes from a row to the next, a multiple of 4
    bool opaque = false;  // the top byte is unused (XRGB): everything drawn is on a background
    bool empty() const { return !pixels || width <= 0 || height <= 0; }
    static PixelTarget of(Image& image) {
        return {image.data(), image.width(), image.height(), image.stride()};
    }
};

class Renderer {
public:
    // Target pixels around an object's recorded screen bounds that may still show it: edges
    // drawn antialiased, cached pictures placed on whole pixels, filtered borders.
    static constexpr int SCREEN_MARGIN = 2;
    // Objects placed by a collapsed (a scale of 0) or non-finite matrix draw nothing.
    static bool drawable_matrix(const Matrix& m);
    // A matrix without rotation or skew; with `unit_scale`, also without scale, and moving by
    // whole pixels.
    static bool upright(const Matrix& m, bool unit_scale = false);
    static bool whole(double v) { return std::abs(v - std::round(v)) < 1e-9; }

    // Draws `root` and everything in it into `target`, the root's own coordinates mapped to the
    // target by `at`. The root is taken as it is in itself: its own position, scale, rotation,
    // alpha, visibility and mask are not used (what is inside it uses all of them). What falls
    // outside the target, such as content at negative coordinates, is cut.
    static void draw_into(Image& target, const DisplayObject& root, const Matrix& at = {});

    // A new image of `width` x `height` filled with `fill`, with `root` drawn at its origin
    // as draw_into does. Sides are clamped to 0 .. Image::MAX_SIDE (logged when cut).
    static std::shared_ptr<Image> snapshot(const DisplayObject& root, int width, int height,
                                           Color fill = Color::white());

    // A new clear image of `width` x `height` holding `content` (drawn by `content_at`, as
    // draw_into draws a root) only where `shape` (drawn by `shape_at`, taken in itself the same
    // way, so a hidden outline still cuts) draws, by its alpha: Cairo's DEST_IN. Pixels outside
    // the shape are fully clear; an edge the shape half covers keeps half the content. Sides
    // are clamped as snapshot clamps them.
    static std::shared_ptr<Image> cut_out(const DisplayObject& content, const Matrix& content_at,
                                          const DisplayObject& shape, const Matrix& shape_at, int width,
                                          int height);

    // The screen: `target` filled with `background`, then `root` drawn as placed (its own
    // transform, alpha and visibility apply), its coordinates mapped by `at`.
    static void render_screen(const DisplayObject& root, Image& target, Color background,
                              const Matrix& at = {});

    struct ScreenOptions {
        // Only these rectangles of the target are painted, one after the other; none: all of
        // it. What the screen renderer cannot cut exactly lies wholly inside one of them.
        std::vector<PixelRect> clip;
        // Drawing as the screen renderer does, by what it recorded at its last frame (which must
        // be this one): vector pictures as it placed them (cached once they stay at one scale,
        // rather than by how often they were drawn), faded and masked groups sized by where
        // they drew.
        bool screen = false;
        // With `screen`, objects that drew nowhere in the rectangle being painted are skipped,
        // and so are the background and everything under the topmost drawing that hides the
        // whole rectangle under opaque pixels (DisplayObject::opaque_cover), itself copied
        // when it is a picture: the same pixels, for less.
        bool cull_by_records = false;
    };
    // The screen as render_screen draws it, into any pixels, with the options above. Returns
    // the target pixels that an opaque drawing hid whole (painted from it, not from the
    // background up).
    static long long render_screen(const DisplayObject& root, PixelTarget target, Color background,
                                   const Matrix& at, const ScreenOptions& options);
};

}  // namespace llyfr
