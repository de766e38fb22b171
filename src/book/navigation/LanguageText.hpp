#pragma once
// Looks up the interface texts of a language file: one child element of the root per key,
// found by element name; its text is the string, with markup inside CDATA kept as HTML.

#include <string>
#include <string_view>

#include "platform/xml/Xml.hpp"

namespace llyfr::book {

class LanguageText {
public:
    static std::string path(std::string_view language) {
        return "xml/language_" + std::string(language) + ".xml";
    }
    // Empty when the key is missing, as for the thumbnails' captions of the shipped book.
    static std::string get(const XmlDocument& language_file, std::string_view key) {
        return language_file.root().child(key).text();
    }
};

}  // namespace llyfr::book
