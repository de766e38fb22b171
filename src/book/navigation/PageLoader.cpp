/*
 * Replaces the page on show with the one asked for. A request goes from loadPage through
 * carry_out, start_transition and start_loading to bundle_loaded and create_page, with stream
 * events and the slide's end driving the later steps. A step that fails goes to page_failed, which
 * restores the history and reloads the last page shown, or else reports the failure. _phase leaves
 * Idle when the transition starts and returns to it when a page is made or given up; a request
 * made meanwhile waits in _waiting and is carried out then.
 */
#include "book/navigation/PageLoader.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "book/files/AssetFileStream.hpp"
#include "book/files/XMLFileStream.hpp"
#include "book/navigation/NewPageEvent.hpp"
#include "book/navigation/NewPageObject.hpp"
#include "book/navigation/PageTypeRegistry.hpp"
#include "book/navigation/RefreshPageEvent.hpp"
#include "book/settings/AppContext.hpp"
#include "book/settings/GlobalVars.hpp"
#include "book/sound/SoundControl.hpp"
#include "platform/Platform.hpp"
#include "platform/analytics/Tracker.hpp"
#include "platform/app/MessageScreen.hpp"
#include "platform/input/PointerEvent.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/Renderer.hpp"

namespace llyfr::book {

namespace {

bool is_slide(const std::string& t) {
    return t == NewPageObject::SLIDE_LEFT || t == NewPageObject::SLIDE_RIGHT;
}

}  // namespace

PageLoader::PageLoader(Platform& platform, const PageTypeRegistry& page_types)
    : _platform(platform), _page_types(page_types) {
    sound_control = std::make_unique<SoundControl>(platform);
    sound_control->set_music_role(SoundRole::Bed);
    set_name("page_control");
}

// The listeners and tweens call back into this object, so they are cut before its members go.
PageLoader::~PageLoader() {
    _page_listeners.disconnect_all();
    _page_requests.disconnect();
    _stream_listeners.disconnect_all();
    _slide.kill();
    _fade.kill();
}

void PageLoader::init(const AppContext& context) {
    _settingsXML = context.settingsXML;
    _global_vars = context.global_vars;
    tracker = context.tracker;
    _read_along = context.read_along;
    if (_global_vars) _language = _global_vars->language();
    page_nodes.init(_settingsXML);
    if (tracker) tracker->track_page_view("/tulka_eBook_started");
}

// Takes effect with the next request: carry_out copies the language into _load_language, so a load
// under way keeps the one it began with.
void PageLoader::setup_text(XmlDocument langXML, std::string language) {
    _langXML = std::move(langXML);
    _language = std::move(language);
}

// [SECTION] requests

void PageLoader::loadPage(std::string path, std::string transition, bool hide_toolbar, bool play_voiceover,
                          Seconds trans_speed) {
    Request r{std::move(path), std::move(transition), hide_toolbar, play_voiceover, trans_speed};
    if (busy()) {
        // Carried out once the page under way has been made; only the newest waits.
        if (_waiting) log_verbose("PageLoader: [loadPage] " + _waiting->path + " is replaced by " + r.path);
        _waiting = std::move(r);
        return;
    }
    carry_out(r);
}

void PageLoader::carry_out(const Request& r) {
    if (tracker) tracker->track_page_view("/tulka_eBook/" + r.path);
    // Going back swaps the two paths. After A and then B, page_back loads A and makes B the
    // previous page, so a second page_back loads B again.
    std::string path = r.path == PAGE_BACK ? previous_page_path : r.path;
    // Copied before anything below changes, so that page_failed can put it all back.
    _history_before = History{current_page_path, previous_page_path, page_nodes.current_page(), _path_path};
    if (r.hide_toolbar) dispatch_event(Event(HIDE_TOOLBAR));
    // A refresh keeps _path_path and the catalogue's page, so the same files are loaded again;
    // only the recorded request changes.
    if (path != REFRESH_PAGE) {
        _path_path = path;
        page_nodes.set_current_page(path);
    }
    _trans = r.transition;
    // Zero, negative, infinite and not-a-number durations all become 0.
    _trans_speed = std::isfinite(r.trans_speed) && r.trans_speed > 0 ? r.trans_speed : 0;
    _play_voiceover = r.play_voiceover;
    previous_page_path = current_page_path;
    current_page_path = path;
    _page_link = current_page_path;
    _load_language = _language;
    start_transition();
}

// [SECTION] transition

void PageLoader::start_transition() {
    _phase = Phase::Transition;
    // Music still loading belongs to the page being replaced: the stop-all below finds nothing
    // of it, and it would start on the next page.
    sound_control->cleanup();
    // Must come before the snapshot is drawn: a page caught halfway through its fade is set to
    // full opacity first.
    finish_fade();
    remove_snapshot();
    const int W = _platform.stage().stage_width();
    const int H = _platform.stage().stage_height();
    // The snapshot's pixels: one 2W x H block (6 MB at the design size) that turns following
    // one another share, rather than a fresh block each; a page that is not there needs none.
    _drop_snapshot.disconnect();
    if (current_page) {
        // The block is reused only if it has the right size and nothing else holds it; otherwise
        // painting it white would change a picture still in use elsewhere.
        if (!_snapshot_pixels || _snapshot_pixels.use_count() > 1 || _snapshot_pixels->width() != 2 * W ||
            _snapshot_pixels->height() != H)
            _snapshot_pixels = std::make_shared<Image>(2 * W, H, Color::white());
        else
            _snapshot_pixels->fill(Color::white());
    }
    // Without a page the bitmap is made all the same, with no image, so that a slide still has
    // something to move.
    page_bitmap = std::make_shared<Bitmap>(current_page ? _snapshot_pixels : nullptr);
    page_bitmap->set_name("page_bitmap");
    if (current_page) {
        double draw_x = 0;
        // The old page fills one half of the double-width snapshot, and the half on the side moved
        // to holds what the page draws there, or white. With W = 1024 and the page at 0, a right
        // slide draws at 0 and moves the bitmap from 0 to -1024; a left slide draws at 1024 and
        // moves it from -1024 to 0. Both start with the old page exactly where it was.
        if (_trans == NewPageObject::SLIDE_RIGHT) {
            page_bitmap->set_x(current_page->x());
        } else if (_trans == NewPageObject::SLIDE_LEFT) {
            draw_x = W;
            page_bitmap->set_x(current_page->x() - W);
        }
        // The page's own position is not drawn: the snapshot takes it over.
        Renderer::draw_into(*page_bitmap->image(), *current_page, Matrix::translation(draw_x, 0));
        page_bitmap->image()->touch();
        add_child(page_bitmap);

        // Cut before the page is cleaned up, so nothing it raises on its way out is taken for a
        // request.
        _page_listeners.disconnect_all();
        _page_requests.disconnect();
        auto old = std::move(current_page);
        current_page.reset();
        // The page is cleaned up before its bundle's reader, because it is built on the clip that
        // the reader supplied.
        old->cleanUp();
        remove_child(old.get());
        _platform.audio().stop_all();
        if (loadingSWF) loadingSWF->cleanUp();
        retire(std::move(old), std::move(loadingSWF));
    }
    if (is_slide(_trans)) {
        TweenVars vars;
        vars.x = _trans == NewPageObject::SLIDE_LEFT ? 0.0 : -static_cast<double>(W);
        // Loading waits until the slide has come to rest; the other transitions start it at once.
        vars.on_complete = [this] { start_loading(); };
        _slide = _platform.tweens().to(page_bitmap, _trans_speed, std::move(vars));
    } else {
        start_loading();
    }
}

// A killed fade no longer finishes by itself, so the opacity and the snapshot its end would have
// settled are settled here.
void PageLoader::finish_fade() {
    if (!_fade.active()) return;
    _fade.kill();
    if (current_page) current_page->set_alpha(1);
    remove_snapshot();
}

// The bitmap goes at once, but its pixel block stays for SNAPSHOT_KEPT so that a quick next turn
// can reuse it. start_transition cancels the pending drop.
void PageLoader::remove_snapshot() {
    if (!page_bitmap) return;
    if (page_bitmap->parent() == this) remove_child(page_bitmap.get());
    page_bitmap->dispose();
    page_bitmap.reset();
    // A page read for a while holds no snapshot block.
    if (_snapshot_pixels)
        _drop_snapshot =
            _platform.scheduler().call_later(SNAPSHOT_KEPT, [this] { _snapshot_pixels.reset(); });
}

// Holds the old page and reader until a posted task runs. A page's own request event can lead
// here, and a reader's failure event too, so destroying them on the spot would pull the object out
// from under its running listener.
void PageLoader::retire(std::shared_ptr<DisplayObject> page, std::unique_ptr<AssetFileStream> stream) {
    if (page) _retired_pages.push_back(std::move(page));
    if (stream) _retired_streams.push_back(std::move(stream));
    // One posted task serves whatever is retired before it runs.
    if (_retire.connected()) return;
    _retire = _platform.scheduler().post([this] {
        // Moved into locals first, so the lists are already empty when the destructors run at the
        // end of the task.
        auto pages = std::move(_retired_pages);
        auto streams = std::move(_retired_streams);
        _retired_pages.clear();
        _retired_streams.clear();
    });
}

// [SECTION] loading

void PageLoader::start_loading() {
    _phase = Phase::LoadingBundle;
    // page_failed also comes here to bring back the last page, so listeners of an earlier reader
    // are dropped first.
    _stream_listeners.disconnect_all();
    loadingSWF = std::make_unique<AssetFileStream>(_platform);
    _stream_listeners +=
        loadingSWF->add_event_listener(AssetFileStream::LOAD_COMPLETE, [this](Event&) { bundle_loaded(); });
    _stream_listeners += loadingSWF->add_event_listener(AssetFileStream::LOAD_FAILED, [this](Event& e) {
        auto* f = e.as<LoadFailedEvent>();
        page_failed(f ? f->reason : "the bundle could not be loaded");
    });
    loadingSWF->loadAsset(_path_path + BUNDLE_EXTENSION);
}

void PageLoader::bundle_loaded() {
    _stream_listeners.disconnect_all();
    // A root that is not a Clip makes this null and counts as a failed load.
    page_swf = std::dynamic_pointer_cast<Clip>(loadingSWF->getData());
    if (!page_swf) {
        page_failed("the bundle has no root clip");
        return;
    }
    loadingXML = std::make_unique<XMLFileStream>(_platform);
    bool loaded = false;
    std::string why = "the description could not be read";
    ConnectionSet xml_listeners;
    xml_listeners += loadingXML->add_event_listener(XMLFileStream::LOAD_COMPLETE, [&](Event&) {
        auto doc = loadingXML->getXMLData();
        if (!doc.valid()) return;
        // Read once, here: the page and its parts share it, and its problems are logged once.
        page_xml = std::make_shared<const PageDescription>(PageDescription::read(doc));
        loaded = true;
    });
    xml_listeners += loadingXML->add_event_listener(XMLFileStream::LOAD_FAILED, [&](Event& e) {
        if (auto* f = e.as<LoadFailedEvent>()) why = f->reason;
    });
    // The read completes before it returns.
    loadingXML->loadXML(_path_path + "_" + _load_language + ".xml");
    // These listeners refer to local variables, while the reader lives on after this method; they
    // must be gone before it returns.
    xml_listeners.disconnect_all();
    // Still false after a failed read and also when the document read is not valid.
    if (!loaded) {
        page_failed(why);
        return;
    }
    create_page();
}

// [SECTION] the new page

void PageLoader::create_page() {
    const std::string& type = page_xml->page().type;
    std::string resolved = _page_types.resolve(type);
    // Shown all the same, but the author meant another page: say so once per type.
    if (!type.empty() && resolved != type)
        _log_once("type:" + type, "PageLoader: [create_page] " + page_xml->source_name() + ":" +
                                      std::to_string(page_xml->page().line) + ": the page type \"" + type +
                                      "\" is not known; the page runs as " +
                                      (resolved.empty() ? "nothing" : resolved));
    auto page = _page_types.create(type, _platform);
    if (!page) {
        page_failed("no page type can show the type '" + type + "'");
        return;
    }
    // An old failure message is taken down only now that there is a page to put in its place.
    if (_message) {
        if (_message->parent() == this) remove_child(_message.get());
        _message.reset();
    }
    const bool instant = _recovering;
    // The fading page lies above the snapshot and goes from clear to full opacity; the snapshot
    // must stay until then, or the old page would vanish at the start of the fade.
    if (!instant && _trans == NewPageObject::FADE_IN) {
        page->set_alpha(0);
        add_child(page);
        TweenVars vars;
        vars.alpha = 1.0;
        vars.on_complete = [this] { remove_snapshot(); };
        _fade = _platform.tweens().to(page, _trans_speed, std::move(vars));
    } else if (!instant && is_slide(_trans)) {
        page->set_x(0);
        // Placed beneath the snapshot, which is then removed, so the new page is in place before
        // the old picture goes.
        add_child_at(page, 0);
        remove_snapshot();
    } else {
        add_child(page);
        remove_snapshot();
    }
    current_page = page;
    _made_a_page = true;

    PageContext context;
    context.asset_swf = page_swf;
    context.page_xml = page_xml;
    context.page_node = &page_nodes;
    context.language = _load_language;
    context.global_vars = _global_vars;
    context.play_voiceover = _play_voiceover;
    context.langXML = _langXML;
    context.page_link = _page_link;
    context.trans = _trans;
    context.page_types = &_page_types;
    context.read_along = _read_along;
    // The page is already on the display and in current_page here, as init expects. Listening
    // starts afterwards, so a page request raised during init is not heard.
    page->init(context);

    listen_to_page();
    start_music();
    // Recorded only once the page has started; this is what page_failed goes back to.
    _shown = Shown{_path_path, _load_language, _page_link, _play_voiceover};
    _platform.trace().emit("page_shown",
                           {{"path", _path_path}, {"type", resolved}, {"language", _load_language}});

    _phase = Phase::Idle;
    _recovering = false;
    if (_waiting) {
        // Taken out of _waiting before it is carried out, because carry_out can come back to this
        // point and would otherwise find the same request again.
        Request r = std::move(*_waiting);
        _waiting.reset();
        carry_out(r);
    }
}

void PageLoader::listen_to_page() {
    auto& page = *current_page;
    _page_listeners += page.add_event_listener(RefreshPageEvent::CHANGE_LANG, [this](Event&) {
        RefreshPageEvent e(RefreshPageEvent::CHANGE_LANG, {}, false);
        dispatch_event(e);
    });
    _page_requests = page.add_event_listener(NewPageEvent::NEW_PAGE, [this](Event& e) {
        auto* request = e.as<NewPageEvent>();
        if (!request) return;
        // A page asks once: what it raises after its first request is not heard.
        _page_requests.disconnect();
        e.stop_propagation();
        // Copied out of the event, since loadPage may clean up the page that raised it.
        NewPageObject o = request->event_object;
        loadPage(o.page_path, o.page_tran, o.hide_toolbar, true, o.trans_speed);
    });
    // Held on its own so that the first request can cut it alone, and in the set so that it goes
    // with the others.
    _page_listeners += _page_requests;
    _page_listeners +=
        page.add_event_listener(pointer::UP, [this](Event&) { dispatch_event(Event(HIDE_TOOLBAR)); });
}

void PageLoader::start_music() { start_page_music(*sound_control, _platform.random(), page_xml->page()); }

void PageLoader::start_page_music(SoundControl& player, Random& random, const PageAttributes& page,
                                  const std::function<std::string(const std::string&)>& locate) {
    const auto& files = page.music;
    if (files.empty()) return;
    // With three files, a random value of 0.7 gives floor(2.1) = 2, the last one. The limit on the
    // next line covers a value of 1, which would give 3.
    auto index = static_cast<size_t>(std::floor(random.next() * static_cast<double>(files.size())));
    index = std::min(index, files.size() - 1);
    int loops = page.music_loop ? LOOP_FOREVER : 0;
    // A volume of 5 plays at 1, one of -2 at 0, and a page that names none plays at 1.
    double volume = page.music_volume ? std::clamp(*page.music_volume, 0, 1) : 1;
    player.import_music(locate ? locate(files[index]) : files[index], loops, volume, true);
}

// [SECTION] failure

void PageLoader::page_failed(const std::string& reason) {
    _stream_listeners.disconnect_all();
    bool reported = false;
    // Before any page has been made, a listener can take over the report by stopping the event;
    // then neither the log line nor the message below appears.
    if (!_made_a_page) {
        LoadFailedEvent e(_path_path, reason, START_FAILED);
        dispatch_event(e);
        reported = e.propagation_stopped();
    }
    if (!reported) log_line("PageLoader: the page " + _path_path + " cannot be shown: " + reason);
    if (loadingSWF) loadingSWF->cleanUp();
    // Handed to retire and not destroyed here, as this may be running inside the reader's own
    // failure event.
    retire(nullptr, std::move(loadingSWF));
    page_swf.reset();
    page_xml.reset();

    if (_history_before) {
        // The failed request leaves no trace in the history: page_back and the neighbours go on
        // from the page before it.
        current_page_path = _history_before->current_page_path;
        previous_page_path = _history_before->previous_page_path;
        page_nodes.set_current_page(_history_before->catalogue_page);
        _path_path = _history_before->path_path;
    }
    // Tried once: if the last page fails too, _recovering is already true and the message is shown
    // instead of loading it for ever. The page returns in the language it was shown in, so a
    // failed switch from "en" to "fr" brings back the "en" page.
    if (!_recovering && _shown) {
        _recovering = true;
        _path_path = _shown->path;
        _load_language = _shown->language;
        _page_link = _shown->page_link;
        _play_voiceover = _shown->play_voiceover;
        _trans = NewPageObject::INSTANT;
        start_loading();
        return;
    }
    _recovering = false;
    // Forgotten because it could not be brought back either, or was never there; a later failure
    // does not try it again.
    _shown.reset();
    remove_snapshot();
    if (!reported) show_message("This page cannot be shown.\n" + reason);
    _phase = Phase::Idle;
    // A start that failed goes no further: nothing is built behind its message.
    if (reported) _waiting.reset();
    // Without a report, the newest waiting request still gets its turn after the failure.
    if (_waiting) {
        Request r = std::move(*_waiting);
        _waiting.reset();
        carry_out(r);
    }
}

// Replaces an earlier message, so two never lie on top of each other; create_page removes it when
// a page is made.
void PageLoader::show_message(const std::string& message) {
    if (_message && _message->parent() == this) remove_child(_message.get());
    _message = std::make_shared<MessageScreen>(message, _platform.stage().stage_width(),
                                               _platform.stage().stage_height());
    add_child(_message);
}

// [SECTION] switches and clean-up

void PageLoader::toggle_hightlight(HighlightEvent& event) {
    // Without a page, or on a page without these switches, the event changes nothing.
    if (!current_page) return;
    auto* s = current_page->swipe_switches();
    if (!s) return;
    // Any status other than HIGHTLIGHT_ON switches the highlights off.
    if (event.highlight_status == HighlightEvent::HIGHTLIGHT_ON)
        s->highlights_on();
    else
        s->highlights_off();
}

void PageLoader::toggle_voiceover(VoiceoverEvent& event) {
    if (!current_page) return;
    auto* s = current_page->swipe_switches();
    if (!s) return;
    // As with highlighting, any status other than VOICEOVER_ON means off.
    if (event.voiceover_status == VoiceoverEvent::VOICEOVER_ON)
        s->voiceover_on();
    else
        s->voiceover_off();
}

void PageLoader::cleanUp() {
    _page_listeners.disconnect_all();
    _page_requests.disconnect();
    // Nothing under way may make a page after this.
    _stream_listeners.disconnect_all();
    // The end of a slide would call start_loading, so the tween is killed along with the reader's
    // listeners.
    _slide.kill();
    _waiting.reset();
    sound_control->cleanup();
    // The pending drop is cancelled because the block is released right here.
    _drop_snapshot.disconnect();
    _snapshot_pixels.reset();
}

}  // namespace llyfr::book
