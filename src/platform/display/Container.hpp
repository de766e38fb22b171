#pragma once
// A display object that holds an ordered list of children, bottom first. It owns them
// (shared, because bundles, pages and listeners may hold the same clips).

#include <memory>
#include <string_view>
#include <vector>

#include "platform/display/DisplayObject.hpp"

namespace llyfr {

class Clip;

class Container : public DisplayObject {
public:
    Container() = default;
    ~Container() override;
    const char* kind() const override { return "Container"; }
    bool is_interactive() const override { return true; }
    Container* as_container() override { return this; }
    const Container* as_container() const override { return this; }
    // The same object as a clip, or null (cheaper than a dynamic_cast in walks of the tree).
    virtual Clip* as_clip() { return nullptr; }
    virtual const Clip* as_clip() const { return nullptr; }

    size_t num_children() const { return _children.size(); }
    const std::vector<DisplayObjectPtr>& children() const { return _children; }
    DisplayObject* child_at(size_t index) const {
        return index < _children.size() ? _children[index].get() : nullptr;
    }
    // Adds on top; a child that is elsewhere leaves its former container first and keeps its
    // own x, y, scale and rotation (now relative to this container).
    DisplayObject* add_child(DisplayObjectPtr child);
    // Index past the end adds on top.
    DisplayObject* add_child_at(DisplayObjectPtr child, size_t index);
    // Null when `child` is not a child of this container.
    DisplayObjectPtr remove_child(DisplayObject* child);
    DisplayObjectPtr remove_child_at(size_t index);
    void remove_all_children();
    // Puts `replacement` where `child` is, as that child: the same name, index, transform,
    // alpha and visibility (left to a timeline to set unless code had set them), mask and
    // pointer flags. False (nothing changed) when `child` is not a child of this container.
    // Listeners and the old object's own children are not carried over.
    virtual bool replace_child(DisplayObject* child, DisplayObjectPtr replacement);
    // -1 when not a child.
    int child_index(const DisplayObject* child) const;
    void set_child_index(DisplayObject* child, size_t index);
    // Moves a child to the top of the display order.
    void raise_to_top(DisplayObject* child) { set_child_index(child, _children.size()); }
    // Is `o` this container or anything inside it?
    bool contains(const DisplayObject* o) const;

    // The first child with that name, or null.
    DisplayObject* child_by_name(std::string_view name) const;
    // Follows a dotted path of child names ("scene.seed_btn.seed"), each step taking the first
    // child of that name. Null when some step finds nothing; nothing is logged (callers log with
    // their own context, see find_or_log).
    DisplayObject* find(std::string_view dotted_path) const;
    // As find, and logs one line naming this container and the step that failed.
    DisplayObject* find_or_log(std::string_view dotted_path) const;
    template <class T>
    T* find_as(std::string_view dotted_path) const {
        return dynamic_cast<T*>(find(dotted_path));
    }
    DisplayObjectPtr shared_child(const DisplayObject* child) const;

    // When false, nothing inside receives pointer events: this container takes them instead.
    bool mouse_children() const { return _mouse_children; }
    void set_mouse_children(bool v) { _mouse_children = v; }

private:
    std::vector<DisplayObjectPtr> _children;
    bool _mouse_children = true;
};

// Walks `root` and everything inside it, parents before children.
template <class F>
void for_each_in_tree(DisplayObject& root, F&& f) {
    f(root);
    if (auto* c = root.as_container()) {
        auto kids = c->children();  // a copy: `f` may change the tree
        for (auto& k : kids) for_each_in_tree(*k, f);
    }
}

}  // namespace llyfr
