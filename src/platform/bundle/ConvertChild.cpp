/*
 * Resolves a dotted path to a clip drawn from a symbol and hands convert_child_as what its swap
 * needs: the parent, a shared owner of the clip and the factory that placed it.
 */
#include "platform/bundle/ConvertChild.hpp"

#include <string>

#include "platform/log/Log.hpp"

namespace llyfr {

std::optional<PlacedChild> find_placed_child(Container& root, std::string_view path, std::string_view who) {
    DisplayObject* object = root.find(path);
    auto problem = [&](const std::string& what) {
        log_line(std::string(who) + ": " + root.describe() + " has " + what + " at \"" + std::string(path) +
                 "\"");
        return std::nullopt;
    };
    if (!object) return problem("no object");
    auto* clip = dynamic_cast<Clip*>(object);
    if (!clip || !clip->timeline()) return problem("no clip drawn from a symbol");
    Container* parent = clip->parent();
    PlacedChild out;
    out.parent = parent;
    out.clip = std::static_pointer_cast<Clip>(parent->shared_child(clip));
    // The factory stays null unless the parent is a Clip whose recorded factory is a
    // SymbolFactory; convert_child_as then builds from the timeline alone.
    if (auto* holder = dynamic_cast<Clip*>(parent))
        out.factory = std::dynamic_pointer_cast<const SymbolFactory>(holder->placing_factory(clip));
    return out;
}

}  // namespace llyfr
