#pragma once
// The library's drawn parts for the text layer and the basic page, made in code: the
// PageSwipeControl symbol (three blocks, each two frames with a marks layer and a text field),
// the turn-page arrow and the bone sticker.

#include <memory>

#include "platform/bundle/SymbolFactory.hpp"
#include "platform/bundle/SymbolSpace.hpp"
#include "platform/display/Clip.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Timeline.hpp"
#include "platform/text/TextField.hpp"

namespace llyfr::test {

// A text block: two frames, a marks layer under a text field.
class BlockFactory : public ChildFactory {
public:
    DisplayObjectPtr create() const override {
        auto b = std::make_shared<Clip>(2);
        auto layer = std::make_shared<Clip>();
        layer->set_name("highlight_sprite");
        auto tf = std::make_shared<TextField>();
        tf->set_name("bubble_txt");
        tf->set_size(900, 80);
        tf->set_font_size(30);
        tf->set_position(60, 8);
        b->add_child(layer);
        b->add_child(tf);
        return b;
    }
};

// A filled rectangle, so that the part can be touched and seen.
class BoxFactory : public ChildFactory {
public:
    BoxFactory(double w, double h, uint32_t rgb) : _w(w), _h(h), _rgb(rgb) {}
    DisplayObjectPtr create() const override {
        auto s = std::make_shared<Shape>();
        s->begin_fill(Color::rgb(_rgb));
        s->draw_rect(0, 0, _w, _h);
        s->end_fill();
        return s;
    }

private:
    double _w, _h;
    uint32_t _rgb;
};

inline std::shared_ptr<const Timeline> one_layer(std::shared_ptr<const ChildFactory> child, int frames = 1) {
    auto t = std::make_shared<Timeline>();
    t->total_frames = frames;
    TimelineLayer layer;
    Keyframe k;
    k.child = std::move(child);
    layer.keys.push_back(k);
    t->layers.push_back(layer);
    return t;
}

inline std::shared_ptr<const Timeline> swipe_symbol() {
    auto t = std::make_shared<Timeline>();
    auto factory = std::make_shared<BlockFactory>();
    // Bottom first: swipe_1 is drawn uppermost.
    for (const char* name : {"swipe_3", "swipe_2", "swipe_1"}) {
        TimelineLayer layer;
        Keyframe k;
        k.child = factory;
        k.name = name;
        layer.keys.push_back(k);
        t->layers.push_back(layer);
    }
    return t;
}

// The arrow points left as drawn: a 60 x 60 box from its origin.
inline std::shared_ptr<const Timeline> arrow_symbol() {
    return one_layer(std::make_shared<BoxFactory>(60, 60, 0x3060C0));
}

inline std::shared_ptr<const Timeline> sticker_symbol() {
    auto t = std::make_shared<Timeline>(*one_layer(std::make_shared<BoxFactory>(40, 40, 0xC08030), 10));
    t->stops = {1, 10};
    return t;
}

inline void define_story_parts(SymbolSpace& symbols) {
    symbols.define("PageSwipeControl",
                   std::make_shared<SymbolFactory>("PageSwipeControl", swipe_symbol(), nullptr));
    symbols.define("TurnPageBtn", std::make_shared<SymbolFactory>("TurnPageBtn", arrow_symbol(), nullptr));
    symbols.define("DorrikBoneSticker",
                   std::make_shared<SymbolFactory>("DorrikBoneSticker", sticker_symbol(), nullptr));
}

}  // namespace llyfr::test
