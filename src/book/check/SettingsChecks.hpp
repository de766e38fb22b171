#pragma once
// llyfr-check's look at the settings screen and the language files, as the runtime reads them.
//
// The screen (the library's AboutScreen, checked when a visible toolbar button opens it): every
// part the screen fills or drives is there and of its kind (text fields; switches of two frames
// with both labels; the reset button of two frames with its label; the gate's answer an input
// field); a gate that cannot be passed is an error that says the screen stays locked. The
// language files: warnings for a key of the screen or the gate missing in a language, a key
// given twice (the runtime reads the first), and a `support_txt` whose HTML cannot be read
// whole.

#include <string>
#include <vector>

#include "book/check/CheckMessage.hpp"
#include "book/check/PageTypeChecks.hpp"
#include "platform/xml/Xml.hpp"

namespace llyfr {
class BookFiles;
}

namespace llyfr::book {

// Reads both language files and checks them; checks the library's AboutScreen when
// `settings` has a visible button whose menu is "AboutScreen". Findings are added to `out`.
void check_settings_screen(const BookFiles& book, const XmlDocument& settings, const CheckedLibrary& library,
                           std::vector<CheckMessage>& out);

}  // namespace llyfr::book
