#pragma once
// The base of everything drawn: a node of the display tree with a transform relative to its
// container, opacity, visibility, an optional mask, and pointer behaviour. Events raised on
// a display object travel up through its containers when they bubble.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Event.hpp"
#include "platform/core/Geometry.hpp"

namespace llyfr {

class Container;
class Stage;
class RenderContext;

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
    void set_x(double v) {
        _x = v;
        _dirty = true;
        _scripted = true;
    }
    void set_y(double v) {
        _y = v;
        _dirty = true;
        _scripted = true;
    }
    void set_position(double x, double y) {
        _x = x;
        _y = y;
        _dirty = true;
        _scripted = true;
    }
    void set_scale_x(double v) {
        _scale_x = v;
        _dirty = true;
        _scripted = true;
    }
    void set_scale_y(double v) {
        _scale_y = v;
        _dirty = true;
        _scripted = true;
    }
    void set_scale(double v) {
        _scale_x = _scale_y = v;
        _dirty = true;
        _scripted = true;
    }
    // Any angle is kept as given; the matrix uses it modulo 360.
    void set_rotation(double degrees) {
        _rotation = degrees;
        _dirty = true;
        _scripted = true;
    }
    void set_alpha(double v) {
        _alpha = v;
        _scripted = true;
    }
    void set_visible(bool v) {
        _visible = v;
        _scripted = true;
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

    // [SECTION] mask
    // The mask limits drawing and hits to where the mask draws (by its alpha). It keeps its own
    // place in the tree, if it has one; one that is not in the tree is placed as if it were a
    // sibling of this object. A mask is not drawn itself.
    const std::shared_ptr<DisplayObject>& mask() const { return _mask; }
    void set_mask(std::shared_ptr<DisplayObject> mask);
    bool is_mask() const { return _mask_users > 0; }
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
    std::string _name;
    Container* _parent = nullptr;
    double _x = 0, _y = 0, _scale_x = 1, _scale_y = 1, _rotation = 0, _alpha = 1;
    bool _visible = true;
    bool _mouse_enabled = true;
    bool _hand_cursor = false;
    bool _scripted = false;
    mutable bool _dirty = true;
    mutable Matrix _local;
    int _mask_users = 0;
    std::shared_ptr<DisplayObject> _mask;
    std::map<std::string, std::string, std::less<>> _props;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

}  // namespace llyfr
