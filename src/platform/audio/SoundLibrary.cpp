/*
 * Keeps sounds in a map by exact name, each with the owner that may later take it back.
 */
#include "platform/audio/SoundLibrary.hpp"

namespace llyfr {

bool SoundLibrary::add(const std::string& name, SoundPtr sound, const void* owner) {
    if (!sound || name.empty()) return false;
    // emplace leaves an existing entry as it is, so a name that is taken yields false.
    return _sounds.emplace(name, Entry{std::move(sound), owner}).second;
}

size_t SoundLibrary::release(const void* owner, const std::set<std::string>& keep) {
    // Null marks sounds without an owner; without this check a null argument would match and erase
    // them all.
    if (!owner) return 0;
    return std::erase_if(_sounds,
                         [&](const auto& e) { return e.second.owner == owner && !keep.count(e.first); });
}

SoundPtr SoundLibrary::find(std::string_view name) const {
    auto it = _sounds.find(std::string(name));
    return it == _sounds.end() ? nullptr : it->second.sound;
}

SoundLibrary::Lookup SoundLibrary::find_first(std::initializer_list<std::string> names) const {
    std::string tried;
    for (auto& n : names) {
        if (auto s = find(n)) return {s, n, {}};
        if (!tried.empty()) tried += " or ";
        tried += "\"" + n + "\"";
    }
    return {nullptr, {}, "no sound symbol named " + tried + " in the library"};
}

}  // namespace llyfr
