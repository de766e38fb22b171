/*
 * Turns a leaf definition from the manifest into a factory that a timeline can call again and
 * again. make_leaf_factory picks the class by the leaf's kind and moves the decoded assets or
 * copies the definition into it; after that each create() builds a new display object from that
 * stored data. Pictures are held by shared pointer, so instances share them, while shapes are
 * redrawn and text fields set up anew on every call.
 */
#include "platform/bundle/LeafFactory.hpp"

#include "platform/display/Bitmap.hpp"
#include "platform/display/Shape.hpp"
#include "platform/render/SvgLeaf.hpp"
#include "platform/text/TextField.hpp"

namespace llyfr {

namespace {

class ImageLeafFactory : public ChildFactory {
public:
    ImageLeafFactory(std::shared_ptr<Image> image, bool smoothing)
        : _image(std::move(image)), _smoothing(smoothing) {}
    DisplayObjectPtr create() const override { return std::make_shared<Bitmap>(_image, _smoothing); }

private:
    std::shared_ptr<Image> _image;
    bool _smoothing;
};

class SvgLeafFactory : public ChildFactory {
public:
    explicit SvgLeafFactory(std::shared_ptr<const SvgDocument> doc) : _doc(std::move(doc)) {}
    DisplayObjectPtr create() const override {
        // Without a document the leaf is still made, only empty, so the keyframe has an object to
        // place.
        return _doc ? std::make_shared<SvgLeaf>(_doc) : std::make_shared<SvgLeaf>();
    }

private:
    std::shared_ptr<const SvgDocument> _doc;
};

// Keeps the drawing as data and replays it into a new Shape each time. Items are drawn in manifest
// order, so later ones lie over earlier ones.
class ShapeLeafFactory : public ChildFactory {
public:
    explicit ShapeLeafFactory(std::vector<ShapeItemDef> items) : _items(std::move(items)) {}
    DisplayObjectPtr create() const override {
        auto shape = std::make_shared<Shape>();
        for (auto& item : _items) {
            // The line style is set for every item, because otherwise an item without a stroke
            // would be drawn with the one before it.
            if (item.stroke)
                shape->line_style(*item.stroke);
            else
                shape->no_line();
            // An item without paint still counts for hits: draw it with a clear fill.
            shape->begin_fill(item.fill.value_or(Color::transparent()));
            // The meaning of the numbers depends on the geometry: rectangles and ellipses use four
            // of them, a circle three, and a path none, as it has its own command list.
            const double* v = item.v;
            switch (item.geometry) {
                case ShapeItemDef::Rect:
                    if (item.radius > 0)
                        shape->draw_rounded_rect(v[0], v[1], v[2], v[3], item.radius);
                    else
                        shape->draw_rect(v[0], v[1], v[2], v[3]);
                    break;
                case ShapeItemDef::Ellipse:
                    shape->draw_ellipse(v[0], v[1], v[2], v[3]);
                    break;
                case ShapeItemDef::Circle:
                    shape->draw_circle(v[0], v[1], v[2]);
                    break;
                case ShapeItemDef::Path:
                    for (auto& c : item.path) {
                        switch (c.kind) {
                            case PathCommand::Move:
                                shape->move_to(c.p[0].x, c.p[0].y);
                                break;
                            case PathCommand::Line:
                                shape->line_to(c.p[0].x, c.p[0].y);
                                break;
                            // Quadratic curves arrive here as cubics too, since parse_path
                            // converts them; no further case is needed.
                            case PathCommand::Cubic:
                                shape->cubic_to(c.p[0].x, c.p[0].y, c.p[1].x, c.p[1].y, c.p[2].x, c.p[2].y);
                                break;
                            case PathCommand::Close:
                                shape->close_path();
                                break;
                        }
                    }
                    break;
            }
            shape->end_fill();
        }
        return shape;
    }

private:
    std::vector<ShapeItemDef> _items;
};

class TextLeafFactory : public ChildFactory {
public:
    TextLeafFactory(TextLeafDef def, std::string where) : _def(std::move(def)), _where(std::move(where)) {}
    DisplayObjectPtr create() const override {
        auto field = std::make_shared<TextField>();
        TextFormat format;
        format.face = _def.face;
        format.size = _def.size;
        format.bold = _def.bold;
        // The manifest parser accepts just four words, and "left" is the one that falls through to
        // the default.
        format.align = _def.align == "center"    ? TextAlign::Center
                       : _def.align == "right"   ? TextAlign::Right
                       : _def.align == "justify" ? TextAlign::Justify
                                                 : TextAlign::Left;
        field->set_format(format);
        field->set_text_color(_def.color);
        field->set_multiline(_def.multiline);
        // Wrapping has no key of its own in the manifest: a multiline field wraps and a
        // single-line field does not.
        field->set_word_wrap(_def.multiline);
        field->set_size(_def.width, _def.height);
        field->set_input(_def.input);
        field->set_restrict_digits(_def.digits);
        // The parser limits the value to 0 to 100000, so the cast cannot turn a negative number
        // into a huge one.
        field->set_max_chars(static_cast<size_t>(_def.max_chars));
        if (_def.html)
            field->set_html_text(_def.text, _where);
        else
            field->set_text(_def.text, _where);
        return field;
    }

private:
    TextLeafDef _def;
    std::string _where;
};

}  // namespace

std::shared_ptr<const ChildFactory> make_leaf_factory(const LeafDef& leaf, LeafAssets assets) {
    switch (leaf.kind) {
        case LeafDef::Image:
            // An image that could not be decoded yields no factory at all, unlike an SVG, whose
            // factory makes an empty leaf. Callers have to expect null here.
            if (!assets.image) return nullptr;
            return std::make_shared<ImageLeafFactory>(std::move(assets.image), leaf.smoothing);
        case LeafDef::Svg:
            return std::make_shared<SvgLeafFactory>(std::move(assets.svg));
        case LeafDef::Shape:
            return std::make_shared<ShapeLeafFactory>(leaf.shape);
        case LeafDef::Text:
            return std::make_shared<TextLeafFactory>(leaf.text, std::move(assets.where));
    }
    return nullptr;
}

}  // namespace llyfr
