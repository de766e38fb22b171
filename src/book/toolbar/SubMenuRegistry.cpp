/*
 * Looks up a sub-menu kind by name and runs its factory with the platform.
 */
#include "book/toolbar/SubMenuRegistry.hpp"

namespace llyfr::book {

std::shared_ptr<SubMenu> SubMenuRegistry::create(std::string_view kind, Platform& platform) const {
    auto it = _kinds.find(kind);
    return it == _kinds.end() ? nullptr : it->second.factory(platform);
}

}  // namespace llyfr::book
