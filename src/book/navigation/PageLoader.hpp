#pragma once
// Shows one page at a time. A request freezes the page on show into a snapshot, tears it
// down, plays the transition with the snapshot, loads the next page's bundle and its
// description in the current language, makes the page type the description names, starts it
// with a PageContext and starts its music. The loader owns the catalogue and a music player,
// forwards the settings screen's switches to the page on show, and raises "hide_toolbar" and
// "change_lang" for Main.
//
// Beyond the bare sequence:
// - A page that cannot be shown (no bundle, a broken description, no page type) gives way to
//   the page shown before it, rebuilt at once from the same files, with the request history
//   and the catalogue put back; when there is none, or it fails too, a message screen.
// - The first page of the run has nothing to fall back to: its failure is the start's. The
//   loader raises START_FAILED (a LoadFailedEvent with the page path and the reason); a
//   listener that stops it reports the failure itself, else the loader logs it and shows its
//   message screen as for any other page.
// - A request from outside (the toolbar, a language reload) that arrives while another is in
//   its transition or loading is kept, only the newest, and carried out once the page is made.
//   A page's own second request is ignored.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "book/navigation/HighlightEvent.hpp"
#include "book/navigation/IPageHolder.hpp"
#include "book/navigation/PageNodes.hpp"
#include "book/navigation/VoiceoverEvent.hpp"
#include "platform/core/Connection.hpp"
#include "platform/display/Bitmap.hpp"
#include "platform/display/Container.hpp"
#include "platform/log/Log.hpp"
#include "platform/tween/Tweener.hpp"
#include "platform/xml/Xml.hpp"

namespace llyfr {
class Platform;
class Random;
class Tracker;
}  // namespace llyfr

namespace llyfr::book {

class AssetFileStream;
class GlobalVars;
class PageTypeRegistry;
class ReadAlong;
class SoundControl;
class XMLFileStream;
struct AppContext;

// What the loader keeps. The loader alone changes it;
// others read it through PageLoader::state().
struct PageLoaderState {
    std::shared_ptr<IPageHolder> current_page;
    std::unique_ptr<AssetFileStream> loadingSWF;
    std::unique_ptr<XMLFileStream> loadingXML;
    XmlDocument _settingsXML;
    XmlDocument _langXML;
    PageNodes page_nodes;
    std::shared_ptr<Clip> page_swf;
    std::shared_ptr<const PageDescription> page_xml;
    std::string _path_path;
    std::string _trans = "instant";
    Seconds _trans_speed = 1;
    bool _play_voiceover = true;
    std::string _language = "cy";
    GlobalVars* _global_vars = nullptr;
    std::shared_ptr<Bitmap> page_bitmap;
    Tracker* tracker = nullptr;
    std::string current_page_path;
    std::string previous_page_path;
    std::unique_ptr<SoundControl> sound_control;
};

class PageLoader : public Container, private PageLoaderState {
public:
    using State = PageLoaderState;

    static constexpr const char* REFRESH_PAGE = "refresh";
    static constexpr const char* PAGE_BACK = "page_back";
    static constexpr const char* HIDE_TOOLBAR = "hide_toolbar";
    static constexpr const char* START_FAILED = "start_failed";
    // Loop count for music that repeats without end.
    static constexpr int LOOP_FOREVER = 2147483647;
    // The bundle file extension of page paths.
    static constexpr const char* BUNDLE_EXTENSION = ".llb";

    PageLoader(Platform& platform, const PageTypeRegistry& page_types);
    ~PageLoader() override;
    const char* kind() const override { return "PageLoader"; }

    // Keeps the configuration, the store, the tracker and the store's language, builds the
    // catalogue and sends "/tulka_eBook_started".
    void init(const AppContext& context);
    // The language file and code used from the next description on.
    void setup_text(XmlDocument langXML, std::string language);
    // Carries out a request: a page path, "page_back" or "refresh". Seconds.
    void loadPage(std::string path, std::string transition = "instant", bool hide_toolbar = true,
                  bool play_voiceover = true, Seconds trans_speed = 1);
    void toggle_hightlight(HighlightEvent& event);
    void toggle_voiceover(VoiceoverEvent& event);
    // Stops listening to the page on show and stops the music. The page itself stays.
    void cleanUp();

    // Starts a description's page music on `player`: one file of its `music` list picked with
    // `random`, looping without end when `music_loop` is "yes", at `music_volume` kept within
    // 0 to 1 (1 when absent). Nothing when there is no music. The page tester uses the same rule.
    // `locate`: where a listed file is read from (null: as written, from the book's root).
    static void start_page_music(SoundControl& player, Random& random, const PageAttributes& page,
                                 const std::function<std::string(const std::string&)>& locate = {});

    // Is a request between its start and the creation of its page?
    bool busy() const { return _phase != Phase::Idle; }

    const State& state() const { return *this; }
    // The catalogue the pages ask for their neighbours; its queries move its position.
    PageNodes& catalogue() { return page_nodes; }

private:
    enum class Phase { Idle, Transition, LoadingBundle };
    struct Request {
        std::string path;
        std::string transition;
        bool hide_toolbar;
        bool play_voiceover;
        Seconds trans_speed;
    };
    // What the loader needs to build the page on show again.
    struct Shown {
        std::string path;
        std::string language;
        std::string page_link;
        bool play_voiceover = true;
    };
    // The request history as it was before the request under way.
    struct History {
        std::string current_page_path, previous_page_path, catalogue_page, path_path;
    };

    void carry_out(const Request& r);
    void start_transition();
    void finish_fade();
    void start_loading();
    void bundle_loaded();
    void create_page();
    void listen_to_page();
    void start_music();
    void page_failed(const std::string& reason);
    void show_message(const std::string& message);
    void remove_snapshot();
    void retire(std::shared_ptr<DisplayObject> page, std::unique_ptr<AssetFileStream> stream);

    Platform& _platform;
    const PageTypeRegistry& _page_types;
    Phase _phase = Phase::Idle;
    std::optional<Request> _waiting;
    // Set while the page shown before a failed request is being rebuilt.
    bool _recovering = false;
    // Has any page been made in this run? Until then a failure is the start's.
    bool _made_a_page = false;
    // The page on show (or being made), and the one to fall back to when a request fails.
    std::optional<Shown> _shown;
    std::optional<History> _history_before;
    std::string _load_language;
    std::string _page_link;
    ReadAlong* _read_along = nullptr;
    ConnectionSet _page_listeners;
    Connection _page_requests;
    ConnectionSet _stream_listeners;
    TweenHandle _slide;
    TweenHandle _fade;
    std::shared_ptr<DisplayObject> _message;
    // The snapshot's block, kept for the next turn until the page has been at rest a while.
    static constexpr Seconds SNAPSHOT_KEPT = 2;
    std::shared_ptr<Image> _snapshot_pixels;
    ScopedConnection _drop_snapshot;
    // The page and bundle reader just replaced stay alive until the next tick, so that a
    // request raised from inside them returns into live objects.
    std::vector<std::shared_ptr<DisplayObject>> _retired_pages;
    std::vector<std::unique_ptr<AssetFileStream>> _retired_streams;
    ScopedConnection _retire;
    LogOnce _log_once;
};

}  // namespace llyfr::book
