/*
 * Fills a registry with a maker for each page type, keyed by the type's TYPE name. No page is
 * built here: a maker gets the platform when it is called. Makers that need the page mode carry
 * their own copy of it, so they do not depend on this call's arguments later. Some entries also
 * hand over a language function and a list of pages.
 */
#include "book/shell/BookPageTypes.hpp"

#include "book/activities/DrawPage.hpp"
#include "book/activities/JigsawPage.hpp"
#include "book/activities/ShapePage.hpp"
#include "book/activities/SpotTheDifPage.hpp"
#include "book/custom/BallBounce.hpp"
#include "book/custom/DorrikBones.hpp"
#include "book/custom/DorrikClock.hpp"
#include "book/custom/DorrikEnd.hpp"
#include "book/custom/DorrikTitle.hpp"
#include "book/custom/PlateVeg.hpp"
#include "book/navigation/PlainPage.hpp"
#include "book/page/BasicPage.hpp"

namespace llyfr::book {

void add_book_page_types(PageTypeRegistry& registry, PageMode mode) {
    registry.add(PlainPage::TYPE, [](Platform&) { return std::make_shared<PlainPage>(); });
    // Refers by type name to the PlainPage entry added just above.
    registry.set_fallback(PlainPage::TYPE);
    // BasicPage also stands in for every type that is not registered.
    registry.add(BasicPage::TYPE, [mode](Platform& p) { return std::make_shared<BasicPage>(p, mode); });
    // The last argument: the pages a type asks for of its own accord, which llyfr-check visits.
    registry.add(DorrikTitle::TYPE, [mode](Platform& p) { return std::make_shared<DorrikTitle>(p, mode); },
                 &DorrikTitle::show_language, {DorrikTitle::FIRST_PAGE});
    // This type asks for two pages, so both are listed; if it comes to ask for another, that one
    // has to be added here for the checker to visit it.
    registry.add(DorrikEnd::TYPE, [mode](Platform& p) { return std::make_shared<DorrikEnd>(p, mode); },
                 &DorrikEnd::show_language, {DorrikEnd::BONES_PAGE, DorrikEnd::FIRST_PAGE});
    registry.add(BallBounce::TYPE, [mode](Platform& p) { return std::make_shared<BallBounce>(p, mode); });
    registry.add(PlateVeg::TYPE, [mode](Platform& p) { return std::make_shared<PlateVeg>(p, mode); });
    // Activity pages go through ActivityPage::create, which is also told the type, instead of a
    // plain make_shared.
    registry.add(SpotTheDifPage::TYPE, [mode](Platform& p) {
        return ActivityPage::create<SpotTheDifPage>(p, SpotTheDifPage::TYPE, mode);
    });
    registry.add(ShapePage::TYPE,
                 [mode](Platform& p) { return ActivityPage::create<ShapePage>(p, ShapePage::TYPE, mode); });
    registry.add(JigsawPage::TYPE,
                 [mode](Platform& p) { return ActivityPage::create<JigsawPage>(p, JigsawPage::TYPE, mode); });
    registry.add(DrawPage::TYPE,
                 [mode](Platform& p) { return ActivityPage::create<DrawPage>(p, DrawPage::TYPE, mode); });
    registry.add(DorrikBones::TYPE, [mode](Platform& p) { return std::make_shared<DorrikBones>(p, mode); },
                 &DorrikBones::show_language, {DorrikBones::CLOCK_PAGE});
    // Made without a mode, like PlainPage, so `mode` does not reach this page.
    registry.add(DorrikClock::TYPE, [](Platform& p) { return std::make_shared<DorrikClock>(p); });
}

}  // namespace llyfr::book
