#pragma once

#include <string>

#include "platform/xml/Xml.hpp"

namespace llyfr::book {

// A reader of one XML file of the installed book.
class IXMLFileStream {
public:
    virtual ~IXMLFileStream() = default;
    virtual void loadXML(const std::string& path) = 0;
    virtual XmlDocument getXMLData() const = 0;
};

}  // namespace llyfr::book
