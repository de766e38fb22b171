#pragma once
// The thumbnail menu of the Pages button; it differs from the other thumbnail kinds only in its
// look (the library symbol PageMenu).

#include "book/toolbar/SubMenu.hpp"

namespace llyfr::book {

class PageMenu : public SubMenu {
public:
    static constexpr const char* KIND = "PageMenu";
    static constexpr const char* DEFAULT_NODE = "pages_pages";

    PageMenu(Platform& platform, std::shared_ptr<const Timeline> timeline)
        : SubMenu(platform, KIND, DEFAULT_NODE, std::move(timeline)) {}
    const char* kind() const override { return KIND; }
};

}  // namespace llyfr::book
