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
#include "book/updates/UpdateDownload.hpp"
#include "platform/core/Connection.hpp"
#include "platform/core/Event.hpp"
#include "platform/core/Geometry.hpp"
#include "platform/log/Log.hpp"

namespace llyfr {
class Platform;
struct HttpResponse;
}  // namespace llyfr

namespace llyfr::book {

class CheckConnection;

class CheckXMLUpdate : public EventDispatcher {
public:
    static constexpr const char* XML_READY = "xml_ready";
    // The download's largest body; its other limits are UpdateDownload's.
    static constexpr size_t MAX_BYTES = size_t{1} << 20;

    // Where the list in force came from.
    static constexpr const char* DOWNLOAD = "download";
    static constexpr const char* CACHE = "cache";
    static constexpr const char* PACKAGE = "package";
    static constexpr const char* NONE = "none";

    explicit CheckXMLUpdate(Platform& platform);
    ~CheckXMLUpdate() override;

    void loadLatestXML(const std::string& url);
    // Cancels the request in progress (nothing is raised for it). Lists being written are still
    // written.
    void cleanUp();

    // The result of the last request (valid once "xml_ready" was raised).
    const AppList& latest_list() const { return _latest; }
    const XmlDocument& latest_xml() const { return _latest.xml; }
    const std::string& source() const { return _source; }
    const std::string& url() const { return _url; }
    bool busy() const { return _busy; }

    // Test and bench hooks: shorter timeouts than the real ones (seconds; 0 keeps each).
    void set_limits(Seconds connect_timeout, Seconds timeout, long low_speed_time) {
        _limits.set_limits(connect_timeout, timeout, low_speed_time);
    }

private:
    void read_local();
    void downloaded(HttpResponse response);
    void parsed(Result<AppList> list, std::string body);
    void deliver(AppList list, std::string source);

    Platform& _platform;
    std::unique_ptr<CheckConnection> _connection;
    std::string _url;
    std::string _cache_path;  // empty: none
    AppList _local;
    std::string _local_source;
    AppList _latest;
    std::string _source;
    bool _busy = false;
    UpdateDownload _limits;
    ConnectionSet _request;
    ConnectionSet _writes;
    LogOnce _log_once;
};

}  // namespace llyfr::book
