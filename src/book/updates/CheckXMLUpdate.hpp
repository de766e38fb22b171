#pragma once
// The newest other-apps list for an address: the local copy (the newer, by timestamp, of the
// one kept in the data folder's downloads/ and the one in the book, the kept one on a tie),
// replaced by the published one when the server answers with a list of a larger timestamp,
// which is then kept. "xml_ready" comes once per request, in a later tick, whatever fails:
// an unreachable server, a failed or oversized download, a body that is not a list all leave
// the local copy in force (and write nothing). No list anywhere gives an empty one. An
// address that is not http or https (no server is set: the path alone) asks no one.
//
// A new request abandons the one before it: its checks and download are cancelled and it
// raises nothing. Each delivery is traced "app_list" (url, source, timestamp, apps).

#include <memory>
#include <string>

#include "book/files/AppList.hpp"
#include "book/updates/UpdateFetcher.hpp"

namespace llyfr::book {

class CheckXMLUpdate : public UpdateFetcher {
public:
    static constexpr const char* XML_READY = "xml_ready";
    // The download's largest body; its other limits are UpdateFetcher's.
    static constexpr size_t MAX_BYTES = size_t{1} << 20;
    // Where the list in force came from, besides UpdateFetcher's.
    static constexpr const char* NONE = "none";

    explicit CheckXMLUpdate(Platform& platform) : UpdateFetcher(platform) {}

    void loadLatestXML(const std::string& url);

    // The result of the last request (valid once "xml_ready" was raised).
    const AppList& latest_list() const { return _latest; }
    const XmlDocument& latest_xml() const { return _latest.xml; }
    const std::string& source() const { return _source; }
    const std::string& url() const { return _url; }

private:
    void read_local();
    void downloaded(HttpResponse response);
    void parsed(Result<AppList> list, std::string body);
    void deliver(AppList list, std::string source);

    std::string _url;
    std::string _cache_path;  // empty: none
    AppList _local;
    std::string _local_source;
    AppList _latest;
    std::string _source;
};

}  // namespace llyfr::book
