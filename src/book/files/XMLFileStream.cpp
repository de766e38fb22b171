/*
 * Reads and parses one XML file and tells listeners the outcome by an event; a failed read and a
 * failed parse share one way out.
 */
#include "book/files/XMLFileStream.hpp"

#include "platform/Platform.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/log/Log.hpp"

namespace llyfr::book {

void XMLFileStream::loadXML(const std::string& path) {
    log_line("loading xml: app:/" + path);
    response = XmlDocument();
    auto fail = [&](const std::string& reason) {
        log_line("XMLFileStream: [loadXML] " + reason);
        LoadFailedEvent ev(path, reason);
        dispatch_event(ev);
    };
    auto bytes = _platform.book_files().read(path);
    if (!bytes) return fail(bytes.error());
    auto doc = XmlDocument::parse(as_text(*bytes), path);
    if (!doc) return fail(doc.error().where());
    // Set before the event is raised, because listeners fetch the document through getXMLData
    // while it is being dispatched.
    response = *doc;
    Event done(LOAD_COMPLETE);
    dispatch_event(done);
}

}  // namespace llyfr::book
