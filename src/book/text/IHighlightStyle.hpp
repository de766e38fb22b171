#pragma once
// How marks behind characters look. A style draws marks on a layer (a container placed over
// or under a text field) and removes them again.

#include <optional>

#include "platform/core/Geometry.hpp"

namespace llyfr {
class Container;
}

namespace llyfr::book {

class IHighlightStyle {
public:
    virtual ~IHighlightStyle() = default;
    // Draws one mark over `rect`, in the layer's coordinates. Does nothing without a layer or
    // a rectangle (a character that has no box).
    virtual void create(Container* target, const std::optional<Rect>& rect) = 0;
    // Removes every mark this style drew on the layer.
    virtual void clear(Container* target) = 0;
};

}  // namespace llyfr::book
