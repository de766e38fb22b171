/*
 * Registers PlainPage as a page type and names it the fallback for types not registered.
 */
#include "book/navigation/PageTypeRegistry.hpp"
#include "book/navigation/PlainPage.hpp"

namespace llyfr::book {

void add_book_page_types(PageTypeRegistry& registry) {
    registry.add(PlainPage::TYPE, [](Platform&) { return std::make_shared<PlainPage>(); });
    registry.set_fallback(PlainPage::TYPE);
}

}  // namespace llyfr::book
