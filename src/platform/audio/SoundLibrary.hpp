#pragma once
// The sound symbols of the artwork library and of loaded bundles, by name. As with every
// symbol, the first definition of a name wins and stays for the rest of the run, also after the
// bundle that brought it is unloaded. Main thread only.

#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/audio/Sound.hpp"

namespace llyfr {

class SoundLibrary {
public:
    // False (and the library unchanged) when the name is taken already.
    bool add(const std::string& name, SoundPtr sound);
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
    std::unordered_map<std::string, SoundPtr> _sounds;
};

}  // namespace llyfr
