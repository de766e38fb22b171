#pragma once
// A screen that only shows its artwork (the library symbol AccountScreen): it keeps the
// configuration and builds no thumbnails and no controls.

#include "book/toolbar/SubMenu.hpp"

namespace llyfr::book {

class AccountScreen : public SubMenu {
public:
    static constexpr const char* KIND = "AccountScreen";

    AccountScreen(Platform& platform, std::shared_ptr<const Timeline> timeline)
        : SubMenu(platform, KIND, "", std::move(timeline)) {}
    const char* kind() const override { return KIND; }

    void init(const AppContext& context, const std::string& /*node*/) override { _context = context; }
};

}  // namespace llyfr::book
