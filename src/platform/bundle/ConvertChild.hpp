#pragma once
// Classes for objects the artwork places: a button drawn inside a window symbol (`yes_btn` in
// a game's window, a switch on the settings screen) is made by the window's timeline as a
// plain clip; convert_child_as swaps it, in place, for an instance of a class on the same
// symbol timeline. The new object keeps the old one's name, index, transform, alpha,
// visibility and mask, and the parent's timeline keeps it as that child (so a later keyframe
// still moves it, and an empty one removes it). It starts on frame 1, as a fresh instance does.

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/bundle/SymbolFactory.hpp"
#include "platform/display/Clip.hpp"

namespace llyfr {

struct PlacedChild {
    Container* parent = nullptr;
    std::shared_ptr<Clip> clip;
    // The symbol that placed it, when the parent's timeline did; its instances are recorded
    // with that symbol's bundle.
    std::shared_ptr<const SymbolFactory> factory;
};

// The clip at the dotted `path` under `root`. Nothing (and one log line naming `who`) when the
// path names nothing or an object that is not a clip drawn from a symbol.
std::optional<PlacedChild> find_placed_child(Container& root, std::string_view path, std::string_view who);

// Turns the clip at `path` under `root` into a T(args..., timeline) on that clip's own symbol
// timeline and returns it; an object that is already a T is returned as it is. Null, with one
// log line naming `who`, when there is no such clip.
template <class T, class... Args>
std::shared_ptr<T> convert_child_as(Container& root, std::string_view path, std::string_view who,
                                    Args&&... args) {
    static_assert(std::is_base_of_v<Clip, T>, "convert_child_as makes clips: T must derive from Clip");
    auto found = find_placed_child(root, path, who);
    if (!found) return nullptr;
    if (auto already = std::dynamic_pointer_cast<T>(found->clip)) return already;
    std::shared_ptr<T> made = found->factory
                                  ? found->factory->template create_as<T>(std::forward<Args>(args)...)
                                  : std::make_shared<T>(std::forward<Args>(args)..., found->clip->timeline());
    found->parent->replace_child(found->clip.get(), made);
    return made;
}

}  // namespace llyfr
