#pragma once
// Page types by the name a page description gives in its page element's `type`. Names are
// compared exactly. A name that is not registered (or no name) gives "BasicPage"; while no
// BasicPage is registered, the registry's fallback type stands in for it.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "book/navigation/IPageHolder.hpp"

namespace llyfr {
class Platform;
}

namespace llyfr::book {

class PageTypeRegistry {
public:
    static constexpr const char* BASIC_PAGE = "BasicPage";

    // Makes a bare page (construction only; the loader calls init).
    using Factory = std::function<std::shared_ptr<IPageHolder>(Platform&)>;
    // Sets on a bundle root, not yet shown, what a page of the type sets on it of its own
    // accord when it starts in `language` (beyond what its description says): the title and
    // end pages' language frames. A neighbour's preview takes it on.
    using ArrivalLook = std::function<void(Clip& root, const std::string& language)>;

    // Registers or replaces a type. `asks_for`: the paths of the pages the type requests of its
    // own accord (not named by its description), so that llyfr-check looks at them too.
    void add(std::string type, Factory factory, ArrivalLook look = {},
             std::vector<std::string> asks_for = {});
    // The type used for unknown names while "BasicPage" is not registered.
    void set_fallback(std::string type) { _fallback = std::move(type); }
    bool has(std::string_view type) const { return _types.find(type) != _types.end(); }

    // The registered name that `type` is carried out as; empty when there is none at all.
    std::string resolve(std::string_view type) const;
    // A new page for `type`, or null when nothing is registered for it nor for its fallback.
    std::shared_ptr<IPageHolder> create(std::string_view type, Platform& platform) const;
    // The look of the type that `type` is carried out as; null when it has none.
    const ArrivalLook* arrival_look(std::string_view type) const;
    // The pages the type that `type` is carried out as asks for in its code.
    const std::vector<std::string>& pages_asked(std::string_view type) const;

private:
    struct Entry {
        Factory factory;
        ArrivalLook look;
        std::vector<std::string> asks_for;
    };
    std::map<std::string, Entry, std::less<>> _types;
    std::string _fallback;
};

}  // namespace llyfr::book
