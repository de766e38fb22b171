#pragma once
// The application's symbol space: the names that bundles export, for code that creates
// artwork by name (`TurnPageBtn`, `MenuObject`, toolbar buttons). The first definition of a
// name wins and stays until the run ends, also after its bundle is unloaded. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/bundle/SymbolFactory.hpp"

namespace llyfr {

class SymbolSpace {
public:
    // False (and the earlier definition kept) when the name is already defined.
    bool define(const std::string& name, std::shared_ptr<const SymbolFactory> factory);
    bool has(std::string_view name) const;
    // A new clip each call; null when the name is not defined.
    std::shared_ptr<Clip> create(std::string_view name) const;
    // As create, with one log line naming `who` when the symbol is missing.
    std::shared_ptr<Clip> create_or_log(std::string_view name, std::string_view who) const;
    // A new T on the symbol's timeline (T(args..., timeline)); null when the name is not
    // defined. For classes whose picture is a symbol: toolbar buttons, sub-menus, MenuList.
    template <class T, class... Args>
    std::shared_ptr<T> create_as(std::string_view name, Args&&... args) const {
        const SymbolFactory* factory = find(name);
        return factory ? factory->create_as<T>(std::forward<Args>(args)...) : nullptr;
    }
    const SymbolFactory* find(std::string_view name) const;
    size_t size() const { return _symbols.size(); }

private:
    std::map<std::string, std::shared_ptr<const SymbolFactory>, std::less<>> _symbols;
};

}  // namespace llyfr
