#pragma once

// The one place where the book's page types are registered. It sits in shell/, above every
// folder that defines a page type, so the loader below never includes a page.

#include "book/navigation/PageTypeRegistry.hpp"

namespace llyfr::book {

// Registers the book's own page types (and the fallback) on a registry.
void add_book_page_types(PageTypeRegistry& registry);

}  // namespace llyfr::book
