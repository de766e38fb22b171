#pragma once
// The other-apps panel of the settings screen (its part `app_holder_mc`, drawn as the library
// symbol AppLoader): a row of the maker's other apps as 72 x 72 icons that slides sideways in
// a touch scroll area; a tap on an icon opens that app's store link once the store can be
// reached.
//
// The artwork holds `scrollbar_mc` (made an IOSScrollArea in place, horizontal, with the row
// as its item) and `app_holder`, the row. Every `init(language)` refills the row from scratch
// from the newest list (CheckXMLUpdate), leaving out this book's own entry ("wendle"); icons
// come one at a time (CheckIMGUpdate, fallback img/img_default.jpg) and each entry answers taps
// once its icon is in. A row wider than the area scrolls. A new fill abandons the one under way.
//
// Addresses come from the platform: the list is the app-list server's (without a trailing "/")
// + "/xml/applist_" + language + ".xml"; with no server set nothing is asked of the network
// (the kept or packaged list and icons only). Before a link opens, the store probe (or, when
// none is set, the link itself) must answer. The iOS link is taken where the system's name
// holds "iPad" or "iPhone", the Android one elsewhere; the platform opens only http and https.

#include <memory>
#include <string>
#include <vector>

#include "book/files/AppList.hpp"
#include "platform/core/Connection.hpp"
#include "platform/display/Clip.hpp"
#include "platform/log/Log.hpp"

namespace llyfr {
class Platform;
}

namespace llyfr::book {

class CheckConnection;
class CheckIMGUpdate;
class CheckXMLUpdate;
class IOSScrollArea;

class AppLoader : public Clip {
public:
    static constexpr const char* KIND = "AppLoader";
    static constexpr int IMAGE_SIZE = 72;
    static constexpr int PADDING = 25;
    // This book's own slug: not shown.
    static constexpr const char* OWN_SLUG = "wendle";
    static constexpr const char* FALLBACK_IMAGE = "img/img_default.jpg";

    struct Entry {
        std::shared_ptr<Container> holder;
        std::string img_url;
        std::string link_url;
    };

    AppLoader(Platform& platform, std::shared_ptr<const Timeline> timeline);
    ~AppLoader() override;
    const char* kind() const override { return KIND; }

    // Refills the row with the list of `language` ("cy" or "en").
    void init(const std::string& language);
    // Every entry's tap handler and the store check off (an answer still to come is ignored).
    // A fill under way goes on.
    void clean_up();

    // The list's address for a language.
    std::string list_url(const std::string& language) const;

    const std::string& language() const { return _language; }
    IOSScrollArea* scroll_area() const { return _scroll.get(); }
    Container* row() const { return _row; }
    const AppList& app_xml() const { return _app_xml; }
    const std::vector<Entry>& holder_vector() const { return _holder_vector; }
    // The entry whose icon is loading (holder_vector().size() when all are in).
    size_t img_counter() const { return _img_counter; }
    const std::string& current_url() const { return _current_url; }
    // Every icon is in.
    bool ready() const { return _listed && _img_counter >= _holder_vector.size(); }

private:
    void list_ready();
    void build_row();
    void load_icon();
    void icon_ready();
    void tapped(size_t index);

    Platform& _platform;
    std::shared_ptr<IOSScrollArea> _scroll;
    Container* _row = nullptr;
    std::unique_ptr<CheckXMLUpdate> _xml;
    std::unique_ptr<CheckIMGUpdate> _img;
    std::unique_ptr<CheckConnection> _connection;
    std::string _language;
    AppList _app_xml;
    bool _listed = false;
    std::vector<Entry> _holder_vector;
    size_t _img_counter = 0;
    std::string _current_url;
    ScopedConnection _xml_ready;
    ScopedConnection _img_ready;
    ConnectionSet _taps;
    LogOnce _log_once;
};

}  // namespace llyfr::book
