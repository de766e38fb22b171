#include "book/toolbar/MenuObject.hpp"

#include <algorithm>
#include <cmath>

#include "platform/render/Renderer.hpp"

namespace llyfr::book {

MenuObject::MenuObject(std::shared_ptr<const Timeline> timeline) : Clip(std::move(timeline)) {
    // A thumbnail is tapped as a whole.
    set_mouse_children(false);
    set_use_hand_cursor(true);
}

void MenuObject::set_picture(std::shared_ptr<Image> image) {
    if (_picture) remove_child(_picture.get());
    // Cut once to the card's inside, so its square corners stay within the round border; the
    // outline is a guide, never drawn.
    if (auto* shape = child_by_name(PICTURE_SHAPE); shape && image && !image->empty()) {
        shape->set_visible(false);
        const Bitmap content(image);
        image =
            Renderer::cut_out(content, {}, *shape, shape->local_matrix(), image->width(), image->height());
    }
    _picture = std::make_shared<Bitmap>(std::move(image));
    auto* caption = object_txt();
    int at = caption ? child_index(caption) + 1 : static_cast<int>(num_children());
    add_child_at(_picture, static_cast<size_t>(at));
}

void MenuObject::fit_caption(double thumbnail_width) {
    auto* caption = object_txt();
    if (!caption) return;
    // The artwork's own margin (its x) keeps the text off the card's border and round corners;
    // it is read once, as the artwork placed the field.
    if (_caption_inset < 0) _caption_inset = std::max(0.0, caption->x());
    const double inset = std::min(_caption_inset, thumbnail_width / 4);
    caption->set_x(inset);
    caption->set_size(std::max(0.0, thumbnail_width - 2 * inset), caption->box_height());
}

void MenuObject::set_caption(const std::string& text) {
    auto* caption = object_txt();
    if (!caption) return;
    // The same text again (a menu opened once more) keeps its fitted size: nothing to lay out.
    if (_caption_size > 0 && caption->text() == text) return;
    if (_caption_size <= 0) _caption_size = caption->font_size();
    caption->set_font_size(_caption_size);
    caption->set_text(text);
    // A caption wider than its card is set smaller rather than cut at both ends: the largest
    // size that fits of the artwork's less whole points, down to MIN_CAPTION_SIZE.
    const double room = caption->box_width() - 2 * TextField::GUTTER;
    const double wide = caption->text_width();
    if (wide <= room || _caption_size <= MIN_CAPTION_SIZE) return;
    // Every size tried costs the font machinery a fresh match, so the search starts where the
    // width in proportion to the size says and looks at the neighbours only.
    auto size_at = [&](int step) { return std::max(MIN_CAPTION_SIZE, _caption_size - step); };
    auto fits = [&](int step) {
        caption->set_font_size(size_at(step));
        return caption->text_width() <= room;
    };
    const int last = static_cast<int>(std::ceil(_caption_size - MIN_CAPTION_SIZE));
    int step = std::clamp(static_cast<int>(std::ceil(_caption_size - _caption_size * room / wide)), 1, last);
    if (fits(step)) {
        while (step > 1 && fits(step - 1)) --step;
    } else {
        while (step < last && !fits(++step)) {
        }
    }
    caption->set_font_size(size_at(step));
}

}  // namespace llyfr::book
