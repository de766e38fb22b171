#pragma once
// The root of the display tree on screen: the design space of the book (1024 x 768 unless
// the app says otherwise). Pointer and key events that nothing stops end here.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/display/Container.hpp"

namespace llyfr {

class Clip;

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
    // Called before anything that the list of clips to advance depends on changes: a child
    // list under this stage (containers call it), or a resting clip that starts to play.
    void clips_changing();

    // Screen areas (design units) that objects left; the screen renderer takes them each frame.
    // Without a renderer they merge into one, so they never pile up.
    void add_damage(const Rect& r);
    std::vector<Rect> take_damage() { return std::exchange(_damage_left, {}); }

private:
    void list_moving_clips();
    void list_rest_of_pass();

    // Most clips rest (stopped, or of one frame), and walking the whole tree every tick costs
    // a cache miss per object: the phase steps through the clips that may move, listed in
    // tree order when the tree last changed. The list holds plain pointers, valid while
    // `_tree_version` is `_listed_version`: every change that could end a listed clip's life
    // or its place on the stage comes through clips_changing first.
    std::vector<Clip*> _moving;
    uint64_t _tree_version = 0;
    uint64_t _listed_version = ~uint64_t{0};
    // The frame phase in progress: the clip stepping, and once the tree changes under the
    // phase, every clip that came after it in the tree at the start of the phase (the phase
    // then goes on with those, as it would have without the list).
    bool _advancing = false;
    Clip* _stepping = nullptr;
    std::shared_ptr<Clip> _stepping_kept;
    std::vector<std::shared_ptr<Clip>> _rest;
    bool _rest_listed = false;

    static constexpr size_t MAX_LEFT = 64;
    std::vector<Rect> _damage_left;
    int _width;
    int _height;
    std::weak_ptr<DisplayObject> _focus;
    DisplayObject* _focus_raw = nullptr;
};

}  // namespace llyfr
