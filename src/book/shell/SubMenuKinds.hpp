#pragma once
// The one place where the toolbar's sub-menu kinds are registered, beside the page types: it
// sits in shell/, above every folder that defines a kind, so the toolbar never includes them.

#include "book/toolbar/SubMenuRegistry.hpp"

namespace llyfr::book {

// Registers the book's sub-menu kinds, each made on the library symbol of its name.
void add_submenu_kinds(SubMenuRegistry& registry);

}  // namespace llyfr::book
