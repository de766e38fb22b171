/*
 * Fills a sliding row of app icons and opens an app's link when its icon is tapped. init() empties
 * the row and requests the list; list_ready() stores it and build_row() makes one holder per app.
 * load_icon() and icon_ready() then call each other, one picture at a time, with _img_counter
 * marking the entry in progress. That single counter relies on there being only one image request
 * at once, so a new fill must first stop the old one.
 */
#include "book/ui/AppLoader.hpp"

#include "book/ui/IOSScrollArea.hpp"
#include "book/updates/CheckConnection.hpp"
#include "book/updates/CheckIMGUpdate.hpp"
#include "book/updates/CheckXMLUpdate.hpp"
#include "platform/Platform.hpp"
#include "platform/bundle/ConvertChild.hpp"
#include "platform/display/Bitmap.hpp"
#include "platform/input/PointerEvent.hpp"

namespace llyfr::book {

AppLoader::AppLoader(Platform& platform, std::shared_ptr<const Timeline> timeline)
    : Clip(std::move(timeline)),
      _platform(platform),
      _xml(std::make_unique<CheckXMLUpdate>(platform)),
      _img(std::make_unique<CheckIMGUpdate>(platform)),
      _connection(std::make_unique<CheckConnection>(platform)) {
    _img->set_response_size(IMAGE_SIZE, IMAGE_SIZE);
    _img->set_offline(platform.config().applist_server.empty());
    _row = find_as<Container>("app_holder");
    if (!_row) log_line(std::string(KIND) + ": the panel has no app_holder; no apps are shown");
    if (find("scrollbar_mc"))
        _scroll = convert_child_as<IOSScrollArea>(*this, "scrollbar_mc", KIND, platform);
    if (!_scroll) {
        log_line(std::string(KIND) + ": the panel has no scroll area scrollbar_mc; the row does not slide");
    } else if (_row) {
        // The bundle format has no component parameters: the type and item are set here, once.
        _scroll->set_type(IOSScrollArea::HORIZONTAL);
        _scroll->set_item("app_holder");
    }
}

AppLoader::~AppLoader() { _taps.disconnect_all(); }

// Strips all trailing slashes, so a server ending in "//" still gives a single one before "xml".
// An empty server leaves just "/xml/applist_en.xml" for "en".
std::string AppLoader::list_url(const std::string& language) const {
    std::string server = _platform.config().applist_server;
    while (!server.empty() && server.back() == '/') server.pop_back();
    return server + "/xml/applist_" + language + ".xml";
}

// [SECTION] filling

void AppLoader::init(const std::string& language) {
    // Recorded before any answer arrives, so language() already names the fill under way when the
    // settings screen compares it.
    _language = language;
    // 1. The row is emptied; the area goes still (which also makes every tap a tap).
    _taps.disconnect_all();
    // The image listener goes before the vector is cleared: icon_ready() indexes _holder_vector
    // with _img_counter, and a late answer would read past its end.
    _img_ready.disconnect();
    _img->cleanUp();
    _holder_vector.clear();
    _img_counter = 0;
    _listed = false;
    if (_row) _row->remove_all_children();
    if (_scroll) _scroll->disable();
    if (!_row) return;
    // 2. The newest list; the fill under way, if any, is abandoned with its requests.
    _xml_ready = _xml->add_event_listener(CheckXMLUpdate::XML_READY, [this](Event&) { list_ready(); });
    // The listener is connected before the request, so a list delivered inside this call is not
    // missed.
    _xml->loadLatestXML(list_url(language));
}

void AppLoader::list_ready() {
    _xml_ready.disconnect();
    _app_xml = _xml->latest_list();
    _listed = true;
    build_row();
    raise_to_top(_row);
}

void AppLoader::build_row() {
    if (_scroll) _scroll->set_visible(false);
    const std::string& os = _platform.system().os_name();
    const bool ios = os.find("iPad") != std::string::npos || os.find("iPhone") != std::string::npos;
    for (const AppEntry& app : _app_xml.apps) {
        if (app.app_slug == OWN_SLUG) continue;
        Entry e;
        e.holder = std::make_shared<Container>();
        e.holder->set_name(app.app_slug);
        // The place comes from the holders made so far, not from the list index, so the skipped
        // own entry leaves no gap. With 72 + 25 the holders stand at 0, 97, 194 and so on.
        e.holder->set_x(static_cast<double>(_holder_vector.size()) * (IMAGE_SIZE + PADDING));
        e.img_url = app.app_img;
        e.link_url = ios ? app.app_ios : app.app_android;
        _row->add_child(e.holder);
        _holder_vector.push_back(std::move(e));
    }
    _img_counter = 0;
    load_icon();
}

void AppLoader::load_icon() {
    if (_img_counter >= _holder_vector.size()) {
        // Reached once the last icon is done, or at once for an empty list. Five full icons span 4
        // * 97 + 72 = 460, so the area is enabled only if it is narrower than that.
        if (_scroll && _row->width() > _scroll->w()) _scroll->enable();
        return;
    }
    _img_ready = _img->add_event_listener(CheckIMGUpdate::IMG_READY, [this](Event&) { icon_ready(); });
    _img->loadLatestIMG(_holder_vector[_img_counter].img_url, FALLBACK_IMAGE);
}

void AppLoader::icon_ready() {
    _img_ready.disconnect();
    // The index is copied because the tap handler outlives this step, while _img_counter moves on.
    const size_t index = _img_counter;
    Entry& e = _holder_vector[index];
    // An entry without a picture still gets its tap handler and still advances the counter, so one
    // failed image does not halt the row.
    if (const auto& image = _img->response(); image && !image->empty()) {
        auto bitmap = std::make_shared<Bitmap>(image);
        // The cast keeps the fraction: a 144-wide image scales by 0.5, where whole-number division
        // would give 0. Each axis has its own factor, so an image that is not square is stretched
        // to fit.
        bitmap->set_scale_x(double(IMAGE_SIZE) / image->width());
        bitmap->set_scale_y(double(IMAGE_SIZE) / image->height());
        e.holder->add_child(bitmap);
    }
    e.holder->set_use_hand_cursor(true);
    e.holder->set_mouse_children(false);
    _taps += e.holder->add_event_listener(pointer::TAP, [this, index](Event& ev) {
        ev.stop_propagation();
        tapped(index);
    });
    ++_img_counter;
    load_icon();
}

// [SECTION] taps

void AppLoader::tapped(size_t index) {
    // The end of a drag is not a tap.
    if (_scroll && !_scroll->valid_click()) return;
    if (index >= _holder_vector.size()) return;
    // Kept in a member because the check answers through a callback, which reads the link when it
    // runs.
    _current_url = _holder_vector[index].link_url;
    const std::string& probe = _platform.config().store_probe;
    _connection->check_once(
        probe.empty() ? _current_url : probe, [this] { _platform.system().open_url(_current_url); }, [] {});
}

// The row and its pictures stay; the next init() builds them and their tap handlers afresh.
void AppLoader::clean_up() {
    _taps.disconnect_all();
    _connection->stop_checking();
}

}  // namespace llyfr::book
