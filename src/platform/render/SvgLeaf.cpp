#include "platform/render/SvgLeaf.hpp"

namespace llyfr {

SvgLeaf::SvgLeaf(std::shared_ptr<const SvgDocument> document) { set_document(std::move(document)); }

void SvgLeaf::set_document(std::shared_ptr<const SvgDocument> document) {
    _document = std::move(document);
    _frame = _document ? Rect{0, 0, _document->width(), _document->height()} : Rect{};
}

bool SvgLeaf::hit_content(Point local) const { return _document && _document->covers(local, _frame); }

void SvgLeaf::draw_content(RenderContext& ctx) const {
    if (_document) _document->draw(ctx, _frame);
}

}  // namespace llyfr
