#pragma once
// The thumbnail menu of the Watch button; it differs from the other thumbnail kinds only in its
// look (the library symbol WatchMenu).

#include "book/toolbar/SubMenu.hpp"

namespace llyfr::book {

class WatchMenu : public SubMenu {
public:
    static constexpr const char* KIND = "WatchMenu";
    static constexpr const char* DEFAULT_NODE = "watch_pages";

    WatchMenu(Platform& platform, std::shared_ptr<const Timeline> timeline)
        : SubMenu(platform, KIND, DEFAULT_NODE, std::move(timeline)) {}
    const char* kind() const override { return KIND; }
};

}  // namespace llyfr::book
