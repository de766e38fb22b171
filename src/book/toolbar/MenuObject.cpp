#include "book/toolbar/MenuObject.hpp"

namespace llyfr::book {

MenuObject::MenuObject(std::shared_ptr<const Timeline> timeline) : Clip(std::move(timeline)) {
    // A thumbnail is tapped as a whole.
    set_mouse_children(false);
    set_use_hand_cursor(true);
}

void MenuObject::set_picture(std::shared_ptr<Image> image) {
    if (_picture) remove_child(_picture.get());
    _picture = std::make_shared<Bitmap>(std::move(image));
    auto* caption = object_txt();
    int at = caption ? child_index(caption) + 1 : static_cast<int>(num_children());
    add_child_at(_picture, static_cast<size_t>(at));
}

void MenuObject::fit_caption(double thumbnail_width) {
    if (auto* caption = object_txt()) {
        caption->set_x(0);
        caption->set_size(thumbnail_width, caption->box_height());
    }
}

void MenuObject::set_caption(const std::string& text) {
    if (auto* caption = object_txt()) caption->set_text(text);
}

}  // namespace llyfr::book
