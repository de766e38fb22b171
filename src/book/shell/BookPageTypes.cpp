#include "book/shell/BookPageTypes.hpp"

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

void add_book_page_types(PageTypeRegistry& registry) {
    registry.add(PlainPage::TYPE, [](Platform&) { return std::make_shared<PlainPage>(); });
    registry.set_fallback(PlainPage::TYPE);
    // BasicPage also stands in for every type that is not registered.
    registry.add(BasicPage::TYPE, [](Platform& p) { return std::make_shared<BasicPage>(p); });
    // The last argument: the pages a type asks for of its own accord, which llyfr-check visits.
    registry.add(DorrikTitle::TYPE, [](Platform& p) { return std::make_shared<DorrikTitle>(p); },
                 &DorrikTitle::show_language, {DorrikTitle::FIRST_PAGE});
    registry.add(DorrikEnd::TYPE, [](Platform& p) { return std::make_shared<DorrikEnd>(p); },
                 &DorrikEnd::show_language, {DorrikEnd::BONES_PAGE, DorrikEnd::FIRST_PAGE});
    registry.add(BallBounce::TYPE, [](Platform& p) { return std::make_shared<BallBounce>(p); });
    registry.add(PlateVeg::TYPE, [](Platform& p) { return std::make_shared<PlateVeg>(p); });
    registry.add(SpotTheDifPage::TYPE,
                 [](Platform& p) { return ActivityPage::create<SpotTheDifPage>(p, SpotTheDifPage::TYPE); });
    registry.add(ShapePage::TYPE,
                 [](Platform& p) { return ActivityPage::create<ShapePage>(p, ShapePage::TYPE); });
    registry.add(JigsawPage::TYPE,
                 [](Platform& p) { return ActivityPage::create<JigsawPage>(p, JigsawPage::TYPE); });
    registry.add(DorrikBones::TYPE, [](Platform& p) { return std::make_shared<DorrikBones>(p); },
                 &DorrikBones::show_language, {DorrikBones::CLOCK_PAGE});
    registry.add(DorrikClock::TYPE, [](Platform& p) { return std::make_shared<DorrikClock>(p); });
}

}  // namespace llyfr::book
