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
    void set_frame(const Rect& frame) { _frame = frame; }

    Rect content_bounds() const override { return _document ? _frame : Rect{}; }
    bool hit_content(Point local) const override;
    void draw_content(RenderContext& ctx) const override;

private:
    std::shared_ptr<const SvgDocument> _document;
    Rect _frame;
};

}  // namespace llyfr
