#pragma once
// The root of the display tree on screen: the design space of the book (1024 x 768 unless
// the app says otherwise). Pointer and key events that nothing stops end here.

#include <memory>
#include <utility>
#include <vector>

#include "platform/display/Container.hpp"

namespace llyfr {

class Stage : public Container {
public:
    static constexpr int DESIGN_WIDTH = 1024;
    static constexpr int DESIGN_HEIGHT = 768;

    explicit Stage(int width = DESIGN_WIDTH, int height = DESIGN_HEIGHT) : _width(width), _height(height) {
        set_name("stage");
    }
    const char* kind() const override { return "Stage"; }

    int stage_width() const { return _width; }
    int stage_height() const { return _height; }

    // The object that receives keys first (an input field), or null.
    DisplayObject* focus() const;
    void set_focus(DisplayObject* o);

    // Called by containers when an object leaves the tree under this stage.
    void object_removed(DisplayObject* o);

    // The tick's frame phase: one frame step for every clip on the stage, parents before
    // children. The clips are listed first, so frame actions may change the tree freely; a
    // clip that left the stage meanwhile does not advance.
    void advance_clips();

    // Screen areas (design units) that objects left; the screen renderer takes them each frame.
    // Without a renderer they merge into one, so they never pile up.
    void add_damage(const Rect& r);
    std::vector<Rect> take_damage() { return std::exchange(_damage_left, {}); }

private:
    static constexpr size_t MAX_LEFT = 64;
    std::vector<Rect> _damage_left;
    int _width;
    int _height;
    std::weak_ptr<DisplayObject> _focus;
    DisplayObject* _focus_raw = nullptr;
};

}  // namespace llyfr
