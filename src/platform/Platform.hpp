#pragma once
// The one context object of a run: the clock, the scheduler, the stage and the services the
// book uses. The app makes one and passes it down; there are no other globals (the log sink
// list aside, see log/Log.hpp).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/analytics/Tracker.hpp"
#include "platform/audio/AudioEngine.hpp"
#include "platform/audio/SoundLibrary.hpp"
#include "platform/core/Random.hpp"
#include "platform/display/Stage.hpp"
#include "platform/input/InputRouter.hpp"
#include "platform/store/KeyValueStore.hpp"
#include "platform/system/System.hpp"
#include "platform/time/Clock.hpp"
#include "platform/time/Scheduler.hpp"
#include "platform/trace/Trace.hpp"
#include "platform/tween/Tweener.hpp"

namespace llyfr {

class Http;
class BookFiles;
class PhotoLibrary;
class FileChooser;
class DataFiles;
class SymbolSpace;

struct PlatformConfig {
    // Virtual clock, no window, null audio: tests and `--headless`.
    bool headless = true;
    double ticks_per_second = 30;
    uint64_t seed = 1;
    int stage_width = Stage::DESIGN_WIDTH;
    int stage_height = Stage::DESIGN_HEIGHT;
    // The installed book (read-only) and the private data folder that lasts between runs.
    std::string book_dir;
    std::string data_dir;
    // Where saved pictures go (the photo library); empty: there is none.
    std::string pictures_dir;
    // The book's id (the name of its folder), which starts the names of its saved pictures;
    // empty: "picture".
    std::string book_id;
    // Where page views are sent (Matomo); empty: they stay in the data folder's outbox.
    std::string analytics_endpoint = analytics_build_endpoint();
    std::string analytics_site_id = analytics_build_site_id();
    // The app-list server (scheme and host; the lists are under /xml/) and the address probed
    // before a store link is opened; empty: no list is fetched, and the link itself is probed.
    // The build's (LLYFR_APPLIST_SERVER, LLYFR_STORE_PROBE) unless the run names others.
    std::string applist_server = applist_build_server();
    std::string store_probe = store_build_probe();
    // The operating system's name as the book sees it; empty: uname's (tests set others).
    std::string os_name;
};

class Platform {
public:
    explicit Platform(PlatformConfig config = {});
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    const PlatformConfig& config() const { return _config; }
    bool headless() const { return _config.headless; }

    const Clock& clock() const { return *_clock; }
    // Null unless the clock is virtual.
    VirtualClock* virtual_clock() { return _virtual; }
    Scheduler& scheduler() { return *_scheduler; }
    Stage& stage() { return *_stage; }
    const std::shared_ptr<Stage>& stage_ptr() { return _stage; }
    InputRouter& input() { return *_input; }
    Tweener& tweens() { return *_tweens; }
    Trace& trace() { return *_trace; }
    Random& random() { return _random; }

    // [SECTION] files and bundles
    // The installed book (config.book_dir: a folder or a zip) and the private data folder.
    BookFiles& book_files() { return *_book_files; }
    DataFiles& data_files() { return *_data_files; }
    // The names bundles export, for symbols created by name; lasts the run.
    SymbolSpace& symbols() { return *_symbols; }

    // [SECTION] audio
    // The null engine when headless or when no output device opens, OpenAL output otherwise.
    AudioEngine& audio() { return *_audio; }
    // Sound symbols of the artwork library and the loaded bundles.
    SoundLibrary& sounds() { return *_sounds; }

    // [SECTION] store
    // Opens the key-value store `name` in the data folder (in memory for this run when there is
    // no data folder); its writes go to the trace.
    std::unique_ptr<KeyValueStore> open_store(const std::string& name);

    // [SECTION] network and analytics
    // Made on first use.
    Http& http();
    Tracker& tracker();

    // [SECTION] system services
    // The photo library on config().pictures_dir; made on first use.
    PhotoLibrary& photos();
    // The desktop's file chooser (dialogs only with a window); made on first use.
    FileChooser& file_chooser();
    // Links and the OS name. Opens links only when the run has a window (not headless).
    System& system() { return *_system; }

    // Runs one tick. With a virtual clock, time first moves on by one tick interval (computed
    // from the tick count, so long runs do not drift).
    void step();
    // Runs ticks until `seconds` of virtual time have passed.
    void run_for(Seconds seconds);

private:
    PlatformConfig _config;
    std::unique_ptr<Clock> _clock;
    VirtualClock* _virtual = nullptr;
    std::unique_ptr<Scheduler> _scheduler;
    std::shared_ptr<Stage> _stage;
    std::unique_ptr<InputRouter> _input;
    std::unique_ptr<Tweener> _tweens;
    std::unique_ptr<Trace> _trace;
    Random _random;
    // After the trace and the scheduler, so it goes before them.
    std::unique_ptr<AudioEngine> _audio;
    std::unique_ptr<SoundLibrary> _sounds;
    std::unique_ptr<Http> _http;
    std::unique_ptr<Tracker> _tracker;
    std::unique_ptr<PhotoLibrary> _photos;
    std::unique_ptr<System> _system;
    std::unique_ptr<FileChooser> _file_chooser;
    std::unique_ptr<BookFiles> _book_files;
    std::unique_ptr<DataFiles> _data_files;
    std::unique_ptr<SymbolSpace> _symbols;
    Connection _frames;
    uint64_t _steps = 0;
};

}  // namespace llyfr
