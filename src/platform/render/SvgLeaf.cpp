#include "platform/render/SvgLeaf.hpp"

#include "platform/render/RenderContext.hpp"
#include "platform/render/Renderer.hpp"

namespace llyfr {

SvgLeaf::SvgLeaf(std::shared_ptr<const SvgDocument> document) { set_document(std::move(document)); }

void SvgLeaf::set_document(std::shared_ptr<const SvgDocument> document) {
    _document = std::move(document);
    _frame = _document ? Rect{0, 0, _document->width(), _document->height()} : Rect{};
    mark_changed();
}

void SvgLeaf::set_frame(const Rect& frame) {
    if (frame == _frame) return;
    _frame = frame;
    mark_changed();
}

bool SvgLeaf::hit_content(Point local) const { return _document && _document->covers(local, _frame); }

void SvgLeaf::draw_content(RenderContext& ctx) const {
    if (!_document) return;
    if (ctx.screen())
        _document->draw(ctx, _frame, _screen_settled ? SvgDocument::Via::Picture : SvgDocument::Via::Nearby);
    else
        _document->draw(ctx, _frame);
}

bool SvgLeaf::place_on_screen(const Matrix& to_device) const {
    if (!_document) return false;
    auto key = _document->scale_key(to_device, _frame);
    // Placed for the first time it is taken as still, as most pictures are: one picture at its
    // own scale, rather than one at a nearby scale first.
    _screen_settled = key == _screen_scale || _screen_scale.kx < 0;
    _screen_scale = key;
    // Vectors now: the picture is due at the next frame if the scale holds.
    return !_screen_settled;
}

}  // namespace llyfr

namespace llyfr {

bool SvgLeaf::exact_when_cut(const Matrix& to_device, int, int) const {
    if (!_document) return true;
    if (!_screen_settled || !_document->picture_fits(_screen_scale)) return false;
    return Renderer::upright(
        to_device * Matrix::translation(_frame.x, _frame.y) *
        Matrix::scaling(_frame.width / _document->width(), _frame.height / _document->height()));
}

bool SvgLeaf::opaque_cover(const Matrix& to_device, const PixelRect& rect, OpaqueCover& cover) const {
    // Only a settled leaf draws from the picture at its own scale (draw_content).
    return _document && _screen_settled && _document->opaque_cover(to_device, _frame, rect, cover);
}

}  // namespace llyfr
