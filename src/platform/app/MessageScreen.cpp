/*
 * Lays a coloured rectangle over the whole given area, then the text above it, once, in the
 * constructor.
 */
#include "platform/app/MessageScreen.hpp"

#include "platform/display/Shape.hpp"
#include "platform/render/PlainText.hpp"

namespace llyfr {

MessageScreen::MessageScreen(const std::string& message, int width, int height) : _message(message) {
    set_name("message_screen");
    auto bg = std::make_shared<Shape>();
    bg->begin_fill(Color::rgb(BACKGROUND));
    bg->draw_rect(0, 0, width, height);
    bg->end_fill();
    add_child(bg);
    // A tenth stays free each side: at width 1000 the text runs from 100 to 900.
    double margin = width * 0.1;
    add_child(std::make_shared<PlainText>(message, Rect{margin, 0, width - 2 * margin, double(height)}, 30,
                                          Color::rgb(TEXT)));
    set_mouse_children(false);
}

}  // namespace llyfr
