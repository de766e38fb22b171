#pragma once
// Page types by the name a page description gives in its page element's `type`. Names are
// compared exactly. A name that is not registered (or no name) gives "BasicPage"; while no
// BasicPage is registered, the registry's fallback type stands in for it.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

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

    // Registers or replaces a type.
    void add(std::string type, Factory factory);
    // The type used for unknown names while "BasicPage" is not registered.
    void set_fallback(std::string type) { _fallback = std::move(type); }
    bool has(std::string_view type) const { return _types.find(type) != _types.end(); }

    // The registered name that `type` is carried out as; empty when there is none at all.
    std::string resolve(std::string_view type) const;
    // A new page for `type`, or null when nothing is registered for it nor for its fallback.
    std::shared_ptr<IPageHolder> create(std::string_view type, Platform& platform) const;

private:
    std::map<std::string, Factory, std::less<>> _types;
    std::string _fallback;
};

}  // namespace llyfr::book
