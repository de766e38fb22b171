#pragma once
// The page catalogue: the pages of each visible toolbar menu, in configuration order, which
// gives every catalogued page its number within its menu and its left and right neighbours.
// Neighbours never cross from one menu to the next.
//
// For a page outside the catalogue (the intro, the seed clock game) the answers come from the
// stored position of the last catalogued page, and each neighbour query moves that position
// one step, so repeated queries walk through the category.

#include <optional>
#include <string>
#include <vector>

#include "platform/xml/Xml.hpp"

namespace llyfr::book {

class PageNodes {
public:
    struct CategoryRecord {
        int current_page = 0;
    };

    // Builds the catalogue from the parsed configuration file (its `settings` root).
    void init(const XmlDocument& settings);

    // The path of the page being shown. The page loader sets it before every load but a refresh.
    const std::string& current_page() const { return _current_page; }
    void set_current_page(std::string path) { _current_page = std::move(path); }

    int current_page_num();
    std::optional<std::string> get_left_page();
    std::optional<std::string> get_right_page();

    std::vector<std::vector<std::string>> page_array;
    std::vector<CategoryRecord> category_control;
    // -1 until a catalogued page has been current.
    int _current_category = -1;

private:
    void locate();
    bool valid_category() const {
        return _current_category >= 0 && _current_category < static_cast<int>(page_array.size());
    }

    std::string _current_page;
    int _current_page_num = 0;
};

}  // namespace llyfr::book
