#pragma once
// Draws the display tree with Cairo into images: the screen (the stage as placed, on a
// background) and captures of any subtree (transition snapshots, previews, cut-outs, saved
// pictures), which work the same headless. All sizes are pixels of the target image.

#include <memory>

#include "platform/core/Geometry.hpp"
#include "platform/display/Image.hpp"

namespace llyfr {

class DisplayObject;

class Renderer {
public:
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
};

}  // namespace llyfr
