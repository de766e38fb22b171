#pragma once

// The one place where the book's page types are registered. It sits in shell/, above every
// folder that defines a page type, so the loader below never includes a page.

#include "book/navigation/PageMode.hpp"
#include "book/navigation/PageTypeRegistry.hpp"

namespace llyfr::book {

// Registers the book's own page types (and the fallback) on a registry. Every page they make
// runs in `mode`: the book's, or the page tester's (one page alone).
void add_book_page_types(PageTypeRegistry& registry, PageMode mode = PageMode::App);

}  // namespace llyfr::book
