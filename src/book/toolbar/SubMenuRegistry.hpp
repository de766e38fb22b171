#pragma once
// The sub-menu kinds by name (the configuration's `submenu`), each with a factory that makes
// one on its library symbol. Kinds from higher folders (the settings screen in ui/) are added
// by shell/'s add_submenu_kinds, so the toolbar never includes them.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "book/toolbar/SubMenu.hpp"
#include "platform/Platform.hpp"
#include "platform/bundle/SymbolSpace.hpp"

namespace llyfr::book {

class SubMenuRegistry {
public:
    // Makes a sub-menu, or null when its artwork is missing.
    using Factory = std::function<std::shared_ptr<SubMenu>(Platform&)>;

    void add(std::string kind, Factory factory) { _kinds[std::move(kind)] = std::move(factory); }
    // A kind made on the library symbol of its own name: T(platform, timeline).
    template <class T>
    void add_symbol_kind(std::string kind) {
        add(kind, [kind](Platform& platform) -> std::shared_ptr<SubMenu> {
            return platform.symbols().create_as<T>(kind, platform);
        });
    }
    bool has(std::string_view kind) const { return _kinds.find(kind) != _kinds.end(); }
    // Null when the kind is unknown or its factory made nothing.
    std::shared_ptr<SubMenu> create(std::string_view kind, Platform& platform) const;

private:
    std::map<std::string, Factory, std::less<>> _kinds;
};

}  // namespace llyfr::book
