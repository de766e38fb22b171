#pragma once
// The thumbnail menu of the Play button; it differs from the other thumbnail kinds only in its
// look (the library symbol GameMenu).

#include "book/toolbar/SubMenu.hpp"

namespace llyfr::book {

class GameMenu : public SubMenu {
public:
    static constexpr const char* KIND = "GameMenu";
    static constexpr const char* DEFAULT_NODE = "game_pages";

    GameMenu(Platform& platform, std::shared_ptr<const Timeline> timeline)
        : SubMenu(platform, KIND, DEFAULT_NODE, std::move(timeline)) {}
    const char* kind() const override { return KIND; }
};

}  // namespace llyfr::book
