#pragma once
// The thumbnail menu of the Create button; it differs from the other thumbnail kinds only in its
// look (the library symbol CreateMenu).

#include "book/toolbar/SubMenu.hpp"

namespace llyfr::book {

class CreateMenu : public SubMenu {
public:
    static constexpr const char* KIND = "CreateMenu";
    static constexpr const char* DEFAULT_NODE = "create_pages";

    CreateMenu(Platform& platform, std::shared_ptr<const Timeline> timeline)
        : SubMenu(platform, KIND, DEFAULT_NODE, std::move(timeline)) {}
    const char* kind() const override { return KIND; }
};

}  // namespace llyfr::book
