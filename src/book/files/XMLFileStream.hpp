#pragma once
// Reads one XML file of the installed book, synchronously: "load_completed" is raised inside
// loadXML, before it returns, so listeners must be registered first. A file that is missing or
// not well-formed raises "load_failed" (a LoadFailedEvent) instead, also before loadXML
// returns, and is logged with its line. One reader serves one file.

#include <string>

#include "book/files/IXMLFileStream.hpp"
#include "book/files/LoadFailedEvent.hpp"
#include "platform/core/Event.hpp"

namespace llyfr {
class Platform;
}

namespace llyfr::book {

class XMLFileStream : public EventDispatcher, public IXMLFileStream {
public:
    static constexpr const char* LOAD_COMPLETE = "load_completed";
    static constexpr const char* LOAD_FAILED = LoadFailedEvent::LOAD_FAILED;

    explicit XMLFileStream(Platform& platform) : _platform(platform) {}

    // `path` is relative to the book folder ("xml/language_en.xml").
    void loadXML(const std::string& path) override;
    // The parsed document; empty before the first read and after a failed one.
    XmlDocument getXMLData() const override { return response; }

private:
    Platform& _platform;
    XmlDocument response;
};

}  // namespace llyfr::book
