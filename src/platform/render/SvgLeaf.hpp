#pragma once
// A vector picture on the display tree: shows a shared SvgDocument stretched into its frame
// (by default the document's own size at the local origin). Like other leaves it hands its
// hits to the container holding it; a hit is wherever the picture draws, at any alpha.

#include <memory>

#include "platform/display/DisplayObject.hpp"
#include "platform/render/SvgDocument.hpp"

namespace llyfr {

class SvgLeaf : public DisplayObject {
public:
    SvgLeaf() = default;
    explicit SvgLeaf(std::shared_ptr<const SvgDocument> document);
    const char* kind() const override { return "SvgLeaf"; }

    const std::shared_ptr<const SvgDocument>& document() const { return _document; }
    void set_document(std::shared_ptr<const SvgDocument> document);
    // Where the picture goes in local coordinates. A frame equal to the document's viewBox
    // makes local coordinates the document's own user units.
    const Rect& frame() const { return _frame; }
    void set_frame(const Rect& frame);

    Rect content_bounds() const override { return _document ? _frame : Rect{}; }
    bool hit_content(Point local) const override;
    void draw_content(RenderContext& ctx) const override;
    // On screen the picture draws from the document's cached picture at its scale when it is
    // placed for the first time and once it has kept that scale for a frame; while its scale
    // changes from frame to frame (a zoom), from the cached picture at the nearest fixed scale,
    // stretched (drawing the vectors every frame costs many times more, and nobody sees the
    // softer edge of a picture on the move).
    bool place_on_screen(const Matrix& to_device) const override;
    // An upright cached picture is copied onto whole pixels.
    bool exact_when_cut(const Matrix& to_device, int target_w, int target_h) const override;
    // So copied, where the picture's pixels are all opaque it hides what is under it.
    bool opaque_cover(const Matrix& to_device, const PixelRect& rect, OpaqueCover& cover) const override;

private:
    std::shared_ptr<const SvgDocument> _document;
    Rect _frame;
    mutable SvgDocument::ScaleKey _screen_scale{-1, -1};
    mutable bool _screen_settled = false;
};

}  // namespace llyfr
