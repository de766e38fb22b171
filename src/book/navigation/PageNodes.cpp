#include "book/navigation/PageNodes.hpp"

namespace llyfr::book {

void PageNodes::init(const XmlDocument& settings) {
    page_array.clear();
    category_control.clear();
    auto root = settings.root();
    for (auto& button : root.child("menu_buttons").children("button")) {
        if (button.attribute("visible") != "yes") continue;
        std::vector<std::string> pages;
        // A button without a submenu_node names no element; its category stays empty.
        auto node_name = button.attribute("submenu_node");
        auto menu = node_name.empty() ? XmlNode() : root.child(node_name);
        for (auto& page : menu.children("page")) {
            auto visible = page.attribute("visible");
            if (visible == "false" || visible == "no") continue;
            pages.push_back(page.attribute("path"));
        }
        page_array.push_back(std::move(pages));
        category_control.push_back({});
    }
}

void PageNodes::locate() {
    // Every match counts, so a page listed twice ends in its later category.
    for (size_t c = 0; c < page_array.size(); ++c) {
        for (size_t p = 0; p < page_array[c].size(); ++p) {
            if (page_array[c][p] != _current_page) continue;
            _current_category = static_cast<int>(c);
            _current_page_num = static_cast<int>(p);
            category_control[c].current_page = static_cast<int>(p);
        }
    }
}

int PageNodes::current_page_num() {
    locate();
    return _current_page_num;
}

std::optional<std::string> PageNodes::get_left_page() {
    locate();
    if (!valid_category()) return std::nullopt;
    auto& record = category_control[_current_category];
    if (record.current_page <= 0) return std::nullopt;
    auto& pages = page_array[_current_category];
    record.current_page -= 1;
    // The stored position can lie one past the end after right queries from outside.
    if (record.current_page >= static_cast<int>(pages.size())) return std::nullopt;
    return pages[record.current_page];
}

std::optional<std::string> PageNodes::get_right_page() {
    locate();
    if (_current_category == -1) {
        // No catalogued page yet: walk category 0 from its start. A configuration without any
        // visible menu has no category 0, and no neighbours.
        if (page_array.empty()) return std::nullopt;
        _current_category = 0;
        category_control[0].current_page = -1;
    }
    if (!valid_category()) return std::nullopt;
    auto& record = category_control[_current_category];
    auto count = static_cast<int>(page_array[_current_category].size());
    if (record.current_page >= count) return std::nullopt;
    record.current_page += 1;
    if (record.current_page >= count) return std::nullopt;
    return page_array[_current_category][record.current_page];
}

}  // namespace llyfr::book
