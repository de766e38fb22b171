#pragma once
// The base of everything drawn: a node of the display tree with a transform relative to its
// container, opacity, visibility, an optional mask, and pointer behaviour. Events raised on
// a display object travel up through its containers when they bubble.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Event.hpp"
#include "platform/core/Geometry.hpp"

namespace llyfr {

class Container;
class Stage;
class RenderContext;
struct OpaqueCover;
struct PixelRect;

// The properties a timeline keyframe sets on the objects it places.
struct ChildState {
    double x = 0, y = 0;
    double scale_x = 1, scale_y = 1;
    double rotation = 0;  // degrees
    double alpha = 1;
    bool visible = true;
    bool operator==(const ChildState&) const = default;
};

class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
public:
    DisplayObject();
    ~DisplayObject() override;

    // [SECTION] identity and place in the tree
    const std::string& name() const { return _name; }
    void set_name(std::string name) { _name = std::move(name); }
    Container* parent() const { return _parent; }
    // The stage this object is on, or null when it is not (yet) on one.
    Stage* stage() const;
    // The topmost container above this object (itself when it has no parent).
    const DisplayObject* root() const;
    // Removes this object from its container, if any.
    void remove_from_parent();
    // A short description for log lines: the name, or the kind when unnamed.
    std::string describe() const;
    virtual const char* kind() const { return "DisplayObject"; }

    // [SECTION] transform; positions are in the container's coordinates, rotation in degrees
    double x() const { return _x; }
    double y() const { return _y; }
    double scale_x() const { return _scale_x; }
    double scale_y() const { return _scale_y; }
    double rotation() const { return _rotation; }
    double alpha() const { return _alpha; }
    bool visible() const { return _visible; }
    // Setting a value equal to the present one changes nothing on screen (but still takes the
    // state over from the timeline).
    void set_x(double v) { set_transform(_x, v); }
    void set_y(double v) { set_transform(_y, v); }
    void set_position(double x, double y) {
        set_transform(_x, x);
        set_transform(_y, y);
    }
    void set_scale_x(double v) { set_transform(_scale_x, v); }
    void set_scale_y(double v) { set_transform(_scale_y, v); }
    void set_scale(double v) {
        set_transform(_scale_x, v);
        set_transform(_scale_y, v);
    }
    // Any angle is kept as given; the matrix uses it modulo 360.
    void set_rotation(double degrees) { set_transform(_rotation, degrees); }
    void set_alpha(double v) {
        _scripted = true;
        if (v == _alpha) return;
        _alpha = v;
        mark_changed();
    }
    void set_visible(bool v) {
        _scripted = true;
        if (v == _visible) return;
        _visible = v;
        mark_changed();
    }

    // Width and height of the object's bounds in its container's coordinates.
    double width() const;
    double height() const;

    // Cached; recomputed after a change of position, scale or rotation.
    const Matrix& local_matrix() const {
        if (_dirty) {
            _local = Matrix::compose(_x, _y, _scale_x, _scale_y, _rotation);
            _dirty = false;
        }
        return _local;
    }
    // From this object's coordinates to its root's (the stage's, when on stage).
    Matrix global_matrix() const;
    Point local_to_global(Point p) const;
    // Nothing when some scale on the way is 0.
    std::optional<Point> global_to_local(Point p) const;

    // Bounds of this object and everything in it, in the coordinates of `space` (null: the
    // container's). Invisible children count, as the book's artwork expects for sizes.
    Rect bounds(const DisplayObject* space = nullptr) const;
    // Own drawing only, in local coordinates. draw_content must stay inside it: the renderer
    // clips faded and masked objects to their bounds.
    virtual Rect content_bounds() const { return {}; }
    // Own drawing and everything inside, in local coordinates, leaving out masks (not drawn).
    Rect subtree_bounds() const;

    // [SECTION] mask
    // The mask limits drawing and hits to where the mask draws (by its alpha). It keeps its own
    // place in the tree, if it has one; one that is not in the tree is placed as if it were a
    // sibling of this object. A mask is not drawn itself.
    const std::shared_ptr<DisplayObject>& mask() const { return _mask; }
    // Once code sets a mask, the timeline that placed this object leaves its mask alone (a
    // scroll area clips its item so, whatever the item's layer says).
    void set_mask(std::shared_ptr<DisplayObject> mask);
    // The timeline's own mask, unless code has set one.
    void apply_timeline_mask(std::shared_ptr<DisplayObject> mask);
    bool is_mask() const { return !_mask_users.empty(); }
    // The matrix that draws the mask of this object in its root's coordinates.
    Matrix mask_global_matrix() const;

    // [SECTION] pointer
    // Objects that can be the target of pointer events (containers and text fields). Leaves such
    // as shapes and bitmaps give their hits to the container that holds them.
    virtual bool is_interactive() const { return false; }
    virtual Container* as_container() { return nullptr; }
    virtual const Container* as_container() const { return nullptr; }
    bool mouse_enabled() const { return _mouse_enabled; }
    void set_mouse_enabled(bool v) { _mouse_enabled = v; }
    // The hand cursor shows over objects that ask for it (buttons).
    bool use_hand_cursor() const { return _hand_cursor; }
    void set_use_hand_cursor(bool v) { _hand_cursor = v; }

    // Does the point (root coordinates) fall on this object? `shape`: test the drawn shape,
    // else the bounding box. Visibility of this object and its containers, and every mask on
    // the way, are respected.
    bool hit_test_point(Point global, bool shape = true) const;
    // Own drawing only, local coordinates; containers answer for their children separately.
    virtual bool hit_content(Point /*local*/) const { return false; }
    // This object and its descendants, ignoring the containers above it (local coordinates of
    // the container, i.e. the point is transformed by this object's matrix first).
    bool hit_subtree(Point in_parent, bool shape = true) const;
    // Does this object's own mask let the point (root coordinates) through? True without mask.
    bool mask_allows(Point global) const;

    // [SECTION] text properties attached by code (the book marks clips this way)
    void set_property(const std::string& key, std::string value) { _props[key] = std::move(value); }
    const std::string* property(const std::string& key) const;
    void remove_property(const std::string& key) { _props.erase(key); }

    // [SECTION] drawing
    // Draws own content in local coordinates; the renderer has set the transform.
    virtual void draw_content(RenderContext& /*ctx*/) const {}
    // The screen renderer places this object with `to_device` (local coordinates to screen
    // pixels). True asks it to draw the object again at the next frame although nothing
    // changed: the object draws differently once it has stayed put (a cached picture).
    virtual bool place_on_screen(const Matrix& /*to_device*/) const { return false; }
    // Does the own drawing come out the same whatever part of it a whole-pixel clip keeps,
    // placed by `to_device` on a target of `target_w` x `target_h` pixels? (Antialiased shapes
    // do not: Cairo rasterises a cut shape a little differently, so the screen renderer never
    // cuts them.) Screen drawing only.
    virtual bool exact_when_cut(const Matrix& /*to_device*/, int /*target_w*/, int /*target_h*/) const {
        return false;
    }
    // Placed by `to_device`, does the own drawing hide every pixel of `rect` (target pixels)
    // under fully opaque pixels, the same whatever was there before? Then `cover` says how the
    // screen may put them there. Only what is exact to the bit says yes (a cached picture on
    // whole pixels, an opaque fill); screen drawing only, asked for every rectangle painted,
    // so it must be cheap (opacity is learnt when the pixels are made, not here).
    virtual bool opaque_cover(const Matrix& /*to_device*/, const PixelRect& /*rect*/,
                              OpaqueCover& /*cover*/) const {
        return false;
    }

    // [SECTION] damage
    // Says that what this object shows may have changed: its own drawing, or its transform,
    // alpha, visibility or mask. The screen repaints where the object was and where it is now.
    // The setters here, the containers and every kind that draws call it; a kind with drawing
    // of its own calls it whenever that drawing changes. Cheap when repeated before a frame.
    void mark_changed();
    // Where this object and all it holds drew at the last frame of the screen renderer (screen
    // space, design units; empty when it drew nothing, or when there is no screen renderer).
    const Rect& drawn_on_screen() const { return _drawn; }

    // [SECTION] events
    // Delivers to this object, then, when the event bubbles, to each container above it up to
    // the root, until a listener stops it.
    bool dispatch_event(Event& event) override;
    using EventDispatcher::dispatch_event;

    // [SECTION] timeline control
    // A timeline sets its objects' state without taking them over; once code sets any of the
    // state above, the timeline leaves that object's state alone (as artwork tools do).
    void apply_timeline_state(const ChildState& s);
    bool scripted() const { return _scripted; }
    ChildState state() const { return {_x, _y, _scale_x, _scale_y, _rotation, _alpha, _visible}; }

private:
    friend class Container;
    friend class ScreenRenderer;
    void set_transform(double& field, double v) {
        _scripted = true;
        if (v == field) return;
        field = v;
        _dirty = true;
        mark_changed();
    }
    // Something inside this object changed: it and its containers are walked at the next frame.
    void mark_inside_changed();
    void notify_mask_users();
    void assign_mask(std::shared_ptr<DisplayObject> mask);
    bool _mask_scripted = false;

    // Where this object's mask let it draw at the last screen frame (screen space).
    Rect _mask_area;
    // Damage flags, cleared by the screen renderer when it has taken them into account.
    static constexpr uint8_t DAMAGE_SELF = 1;    // this object and all it holds
    static constexpr uint8_t DAMAGE_INSIDE = 2;  // something inside it
    uint8_t _damage = 0;
    // Where this object and everything in it drew at the last screen frame (screen space, in
    // design units; empty when it drew nothing). Kept by the screen renderer.
    Rect _drawn;

    std::string _name;
    Container* _parent = nullptr;
    double _x = 0, _y = 0, _scale_x = 1, _scale_y = 1, _rotation = 0, _alpha = 1;
    bool _visible = true;
    bool _mouse_enabled = true;
    bool _hand_cursor = false;
    bool _scripted = false;
    mutable bool _dirty = true;
    mutable Matrix _local;
    // Objects whose mask this is (they hold it, so the pointers stay valid while listed).
    std::vector<DisplayObject*> _mask_users;
    std::shared_ptr<DisplayObject> _mask;
    std::map<std::string, std::string, std::less<>> _props;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

}  // namespace llyfr
