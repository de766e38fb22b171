/*
 * Files page types by name and has create, arrival_look and pages_asked all go through resolve, so
 * a page, its preview look and its requested pages come from the same entry.
 */
#include "book/navigation/PageTypeRegistry.hpp"

namespace llyfr::book {

void PageTypeRegistry::add(std::string type, Factory factory, ArrivalLook look,
                           std::vector<std::string> asks_for) {
    // Replaces an earlier entry whole: a type added again without a look loses the one it had.
    _types[std::move(type)] = Entry{std::move(factory), std::move(look), std::move(asks_for)};
}

std::string PageTypeRegistry::resolve(std::string_view type) const {
    if (has(type)) return std::string(type);
    if (has(BASIC_PAGE)) return BASIC_PAGE;
    if (!_fallback.empty() && has(_fallback)) return _fallback;
    return {};
}

std::shared_ptr<IPageHolder> PageTypeRegistry::create(std::string_view type, Platform& platform) const {
    auto name = resolve(type);
    if (name.empty()) return nullptr;
    // Cannot miss, since resolve returns only registered names or an empty one.
    auto it = _types.find(name);
    return it->second.factory ? it->second.factory(platform) : nullptr;
}

const PageTypeRegistry::ArrivalLook* PageTypeRegistry::arrival_look(std::string_view type) const {
    auto it = _types.find(resolve(type));
    // Points into the stored entry, so adding the type again changes what the caller holds.
    return it != _types.end() && it->second.look ? &it->second.look : nullptr;
}

const std::vector<std::string>& PageTypeRegistry::pages_asked(std::string_view type) const {
    // Static, so the returned reference outlives the call.
    static const std::vector<std::string> none;
    auto it = _types.find(resolve(type));
    return it != _types.end() ? it->second.asks_for : none;
}

}  // namespace llyfr::book
