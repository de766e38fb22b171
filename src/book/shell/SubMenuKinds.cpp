/*
 * Fills the caller's registry with the toolbar's sub-menu kinds, pairing each class with its own
 * KIND string; the account and about screens also pass an explicit false, where the four menus
 * leave that argument at its default.
 */
#include "book/shell/SubMenuKinds.hpp"

#include "book/toolbar/AccountScreen.hpp"
#include "book/toolbar/CreateMenu.hpp"
#include "book/toolbar/GameMenu.hpp"
#include "book/toolbar/PageMenu.hpp"
#include "book/toolbar/WatchMenu.hpp"
#include "book/ui/AboutScreen.hpp"

namespace llyfr::book {

void add_submenu_kinds(SubMenuRegistry& registry) {
    registry.add_symbol_kind<GameMenu>(GameMenu::KIND);
    registry.add_symbol_kind<CreateMenu>(CreateMenu::KIND);
    registry.add_symbol_kind<PageMenu>(PageMenu::KIND);
    registry.add_symbol_kind<WatchMenu>(WatchMenu::KIND);
    registry.add_symbol_kind<AccountScreen>(AccountScreen::KIND, false);
    registry.add_symbol_kind<AboutScreen>(AboutScreen::KIND, false);
}

}  // namespace llyfr::book
