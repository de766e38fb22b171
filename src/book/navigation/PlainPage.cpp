/*
 * Adds the context's bundle as a child; without one it adds nothing.
 */
#include "book/navigation/PlainPage.hpp"

namespace llyfr::book {

void PlainPage::init(const PageContext& context) {
    if (context.asset_swf) add_child(context.asset_swf);
}

void PlainPage::cleanUp() {}

}  // namespace llyfr::book
