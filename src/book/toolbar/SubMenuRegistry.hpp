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

    // `lists_pages`: the kind is a thumbnail menu of its button's category (the screens are not).
    void add(std::string kind, Factory factory, bool lists_pages = true) {
        _kinds[std::move(kind)] = Kind{std::move(factory), lists_pages};
    }
    // A kind made on the library symbol of its own name: T(platform, timeline).
    template <class T>
    void add_symbol_kind(std::string kind, bool lists_pages = true) {
        add(
            kind,
            [kind](Platform& platform) -> std::shared_ptr<SubMenu> {
                return platform.symbols().create_as<T>(kind, platform);
            },
            lists_pages);
    }
    bool has(std::string_view kind) const { return _kinds.find(kind) != _kinds.end(); }
    bool lists_pages(std::string_view kind) const {
        auto it = _kinds.find(kind);
        return it != _kinds.end() && it->second.lists_pages;
    }
    // Null when the kind is unknown or its factory made nothing.
    std::shared_ptr<SubMenu> create(std::string_view kind, Platform& platform) const;

private:
    struct Kind {
        Factory factory;
        bool lists_pages = true;
    };
    std::map<std::string, Kind, std::less<>> _kinds;
};

}  // namespace llyfr::book
