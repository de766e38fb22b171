#pragma once
// The sound symbols of the artwork library and of loaded bundles, by name. As with every
// symbol, the first definition of a name wins. A bundle's sounds go when it is unloaded, but
// for those that the definitions it leaves in the symbol space start (they stay as long as the
// definitions), so a page turned away from does not keep its decoded sounds for the run.
// Main thread only.

#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/audio/Sound.hpp"

namespace llyfr {

class SoundLibrary {
public:
    // False (and the library unchanged) when the name is taken already. `owner` (a bundle) can
    // take its sounds back with release(); null: they stay for the run.
    bool add(const std::string& name, SoundPtr sound, const void* owner = nullptr);
    // Forgets the sounds that `owner` added, but for those named in `keep`. How many went.
    size_t release(const void* owner, const std::set<std::string>& keep = {});
    // Null when there is no such symbol.
    SoundPtr find(std::string_view name) const;
    size_t size() const { return _sounds.size(); }

    struct Lookup {
        SoundPtr sound;
        std::string name;   // the name that was found
        std::string error;  // when nothing was: names every name tried
    };
    // The first of `names` that exists.
    Lookup find_first(std::initializer_list<std::string> names) const;

private:
    struct Entry {
        SoundPtr sound;
        const void* owner = nullptr;
    };
    std::unordered_map<std::string, Entry> _sounds;
};

}  // namespace llyfr
