#pragma once
// Draws the stage onto a screen that keeps its pixels between frames (a window's surface),
// painting only what changed. Display objects mark themselves when something that shows
// changes (DisplayObject::mark_changed); each frame this walks the marked parts of the tree,
// takes the old and the new screen bounds of every changed object, merges them into a few
// rectangles (DamageRegion) and repaints those, clipped, over the background. A frame with
// nothing marked paints nothing.
//
// The pixels come out exactly as a full repaint of the same tree with the same options
// (Renderer::render_screen with its `screen` option) would give them; tests hold it to that. Cairo
// draws an antialiased shape a little differently when a clip cuts it, so a rectangle grows
// until every drawing it touches that a cut would change (DisplayObject::exact_when_cut, and
// every faded or masked group) lies wholly inside it. One screen renderer per stage: the
// records of where objects drew live in the objects.

#include <memory>
#include <vector>

#include "platform/core/Geometry.hpp"
#include "platform/render/DamageRegion.hpp"
#include "platform/render/Renderer.hpp"

namespace llyfr {

class DisplayObject;
class Stage;

class ScreenRenderer {
public:
    explicit ScreenRenderer(Stage& stage, Color background = Color::white());

    struct Frame {
        // Target pixels painted this frame (they may overlap); empty when nothing changed.
        std::vector<PixelRect> rects;
        // The whole target was painted.
        bool full = false;
        long long pixels = 0;
        // Of those, pixels that an opaque drawing hid whole: neither the background nor what lies
        // under it was painted there (a picture copied instead of blended).
        long long covered = 0;
        bool painted() const { return !rects.empty(); }
    };

    // Brings `target` up to date: `at` maps design space onto it. The target must still hold
    // what the last call painted, unless `whole` is given (a new or exposed surface), in which
    // case everything is painted. A new target size or mapping paints everything too.
    Frame render(PixelTarget target, const Matrix& at, bool whole = false);

    // The damage alone, as render would paint it, without painting (tests, benchmarks).
    DamageRegion collect(int target_width, int target_height, const Matrix& at, bool whole = false);

    // Frames that painted something, since the start.
    long painted_frames() const { return _painted_frames; }

private:
    Rect visit(DisplayObject& o, const Matrix& parent, const Rect& clip, bool drawable,
               const DisplayObject* self_root);
    void forget(DisplayObject& o);
    void notify_users_outside(const DisplayObject& mask, const DisplayObject& self_root);
    void add(const Rect& screen_rect);
    std::vector<PixelRect> keep_whole(std::vector<PixelRect> rects, bool& full);
    void grow(const DisplayObject& o, const Matrix& parent, PixelRect& r) const;
    PixelRect device(const Rect& screen_rect, int margin = Renderer::SCREEN_MARGIN) const;

    Stage& _stage;
    Color _background;
    bool _first = true;
    int _width = 0, _height = 0;
    Matrix _at;
    double _pad = 2;
    DamageRegion _region;
    bool _more = false;  // marks were made during a walk: walk again
    std::vector<std::weak_ptr<const DisplayObject>> _revisit, _revisit_next;
    long _painted_frames = 0;
};

}  // namespace llyfr
