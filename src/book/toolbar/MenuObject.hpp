#pragma once
// A thumbnail of a menu row: the library symbol `MenuObject` with its caption field
// `object_txt`, the page's picture put inside it by the sub-menu, the page path it asks for and
// the language key of its caption.

#include <memory>
#include <string>

#include "platform/display/Bitmap.hpp"
#include "platform/display/Clip.hpp"
#include "platform/text/TextField.hpp"

namespace llyfr::book {

class MenuObject : public Clip {
public:
    static constexpr const char* OBJECT_TXT = "object_txt";
    // Optional: the outline the picture is cut to (the card's inside); hidden.
    static constexpr const char* PICTURE_SHAPE = "picture_shape";
    // Pixels: the smallest size a long caption is set in to fit its card.
    static constexpr double MIN_CAPTION_SIZE = 12;

    explicit MenuObject(std::shared_ptr<const Timeline> timeline = nullptr);
    const char* kind() const override { return "MenuObject"; }

    std::string page_path;
    // The page's `name`: the language key of the caption.
    std::string xml_id;

    TextField* object_txt() const { return dynamic_cast<TextField*>(child_by_name(OBJECT_TXT)); }
    // Puts the picture in front of the caption field (above it where they overlap), cut to
    // `picture_shape` when the artwork has one.
    void set_picture(std::shared_ptr<Image> image);
    const std::shared_ptr<Bitmap>& picture() const { return _picture; }
    // The caption field spans the thumbnail, less the margin the artwork leaves on its left
    // (none: from x 0, `thumbnail_width` wide), the same margin on both sides.
    void fit_caption(double thumbnail_width);
    // The caption's text, in the artwork's size, or smaller (down to MIN_CAPTION_SIZE) when it
    // is wider than the field.
    void set_caption(const std::string& text);

private:
    std::shared_ptr<Bitmap> _picture;
    double _caption_size = 0;    // the artwork's
    double _caption_inset = -1;  // the artwork's x of the caption; -1 until read
};

}  // namespace llyfr::book
