#pragma once
// llyfr-check's look at the other-apps lists (xml/applist_cy.xml, xml/applist_en.xml) and the
// icons the book installs, as the panel reads them.
//
// Errors: a list that cannot be read, is not well-formed or whose root is not `apps`; an
// `app_img` that is not http or https or has no cache path (it would always show the
// fallback); the fallback img/img_default.jpg, or an icon installed at an app's cache path,
// that cannot be decoded. Warnings: a timestamp that is not a whole number (it counts 0), more
// than 100 apps, an app without one of its six children (or with a child the panel does not
// read), a store link that is not http or https (never opened), and lists whose slugs differ
// or come in another order in the two languages. A missing list is a warning when the settings
// screen is shown (its panel then waits for the server).

#include <vector>

#include "book/check/CheckMessage.hpp"
#include "platform/xml/Xml.hpp"

namespace llyfr {
class BookFiles;
}

namespace llyfr::book {

void check_app_lists(const BookFiles& book, const XmlDocument& settings, std::vector<CheckMessage>& out);

}  // namespace llyfr::book
