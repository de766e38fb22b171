#pragma once
// A block of plain text laid out in a box, lines wrapped and centred: the runner's own
// screens (the message shown when no book can be started). Book text uses TextField.

#include <string>

#include "platform/display/DisplayObject.hpp"

namespace llyfr {

class PlainText : public DisplayObject {
public:
    PlainText(std::string text, Rect box, double font_px = 28, Color color = Color::black());
    const char* kind() const override { return "PlainText"; }

    const std::string& text() const { return _text; }
    void set_text(std::string text) {
        _text = std::move(text);
        mark_changed();
    }

    // Reading faces first: Andika, then DejaVu Sans.
    static constexpr const char* FACES = "Andika, DejaVu Sans";

    Rect content_bounds() const override { return _box; }
    void draw_content(RenderContext& ctx) const override;

private:
    std::string _text;
    Rect _box;
    double _font_px;
    Color _color;
};

}  // namespace llyfr
