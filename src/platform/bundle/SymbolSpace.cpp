/*
 * Maps names to shared factories and creates clips through them. A missing name gives null or
 * false, and create_or_log also writes a log line.
 */
#include "platform/bundle/SymbolSpace.hpp"

#include "platform/log/Log.hpp"

namespace llyfr {

bool SymbolSpace::define(const std::string& name, std::shared_ptr<const SymbolFactory> factory) {
    // Refusing null here lets the lookups below dereference every stored factory unchecked.
    if (!factory) return false;
    // emplace leaves an existing entry untouched, and its false result tells the caller that the
    // name was taken.
    return _symbols.emplace(name, std::move(factory)).second;
}

bool SymbolSpace::has(std::string_view name) const { return _symbols.find(name) != _symbols.end(); }

const SymbolFactory* SymbolSpace::find(std::string_view name) const {
    auto it = _symbols.find(name);
    return it == _symbols.end() ? nullptr : it->second.get();
}

std::shared_ptr<Clip> SymbolSpace::create(std::string_view name) const {
    auto it = _symbols.find(name);
    return it == _symbols.end() ? nullptr : it->second->create_clip();
}

std::shared_ptr<Clip> SymbolSpace::create_or_log(std::string_view name, std::string_view who) const {
    auto clip = create(name);
    if (!clip)
        log_line(std::string(who) + ": no symbol \"" + std::string(name) +
                 "\" is defined by any loaded bundle");
    return clip;
}

}  // namespace llyfr
