/*
 * Builds the services of a run in dependency order and drives them one tick at a time. The clock
 * comes first, then the scheduler that reads it, then the stage and the services that take
 * references to these. Http, the tracker, the file chooser and the photo library are made when
 * first asked for. Each step sets the virtual time if there is one, runs the scheduler and then
 * flushes the trace.
 */
#include "platform/Platform.hpp"

#include <cmath>

#include "platform/audio/NullAudioEngine.hpp"
#include "platform/audio/OpenALEngine.hpp"
#include "platform/bundle/SymbolSpace.hpp"
#include "platform/display/Clip.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/files/DataFiles.hpp"
#include "platform/log/Log.hpp"
#include "platform/net/Http.hpp"
#include "platform/system/FileChooser.hpp"
#include "platform/system/PhotoLibrary.hpp"

namespace llyfr {

Platform::Platform(PlatformConfig config) : _config(config), _random(config.seed) {
    if (_config.headless) {
        auto v = std::make_unique<VirtualClock>();
        // A plain pointer taken before ownership moves to _clock; it stays valid because the clock
        // object itself doesn't move. It stays null on a real clock, which is how step tells the
        // two apart.
        _virtual = v.get();
        _clock = std::move(v);
    } else {
        _clock = std::make_unique<RealClock>();
    }
    _scheduler = std::make_unique<Scheduler>(*_clock, _config.ticks_per_second);
    _stage = std::make_shared<Stage>(_config.stage_width, _config.stage_height);
    _input = std::make_unique<InputRouter>(*_stage, *_scheduler);
    _tweens = std::make_unique<Tweener>(*_scheduler);
    _trace = std::make_unique<Trace>(*_scheduler);
    // One line says where sound goes; a headless run is silent by choice, so only --verbose
    // hears about it.
    if (!_config.headless) {
        auto openal = OpenALEngine::open(*_scheduler, _trace.get());
        if (openal) {
            log_line("Audio: sound plays through " + ((*openal)->device_name().empty()
                                                          ? std::string("the default output")
                                                          : (*openal)->device_name()));
            _audio = std::move(*openal);
        } else {
            log_line("Audio: " + openal.error() + "; the book runs without sound");
        }
    } else {
        log_verbose("Audio: headless; sounds are timed on the virtual clock and not heard");
    }
    // Covers both a headless run and a device that didn't open, so audio() has an engine to return
    // either way.
    if (!_audio) _audio = std::make_unique<NullAudioEngine>(*_scheduler, _trace.get());
    _sounds = std::make_unique<SoundLibrary>();
    _book_files = _config.book_dir.empty() ? std::make_unique<BookFiles>()
                                           : std::make_unique<BookFiles>(_config.book_dir);
    _data_files = std::make_unique<DataFiles>(_config.data_dir);
    _symbols = std::make_unique<SymbolSpace>();
    System::Options system;
    system.launch = !_config.headless;
    system.os_name = _config.os_name;
    _system = std::make_unique<System>(*_scheduler, _trace.get(), system);
    // Clips advance in the Frames phase of each tick, through a hook that uses _stage.
    _frames = _scheduler->add_phase_hook(TickPhase::Frames, [this] { _stage->advance_clips(); });
}

Platform::~Platform() {
    // The hook captures this object, so it is cut before anything it uses is taken down.
    _frames.disconnect();
    // Display objects may hold callbacks into services; let the tree go first.
    _stage->remove_all_children();
    // The tracker may hold a pointer to Http, so it has to go first.
    _tracker.reset();
    _http.reset();
}

Http& Platform::http() {
    if (!_http) _http = std::make_unique<Http>(*_scheduler);
    return *_http;
}

Tracker& Platform::tracker() {
    if (!_tracker) {
        TrackerSettings s;
        s.data_dir = _config.data_dir;
        s.endpoint = _config.analytics_endpoint;
        s.site_id = _config.analytics_site_id;
        // http() is called only when there is an endpoint; without one the tracker gets null and
        // no Http is made on its account.
        _tracker = std::make_unique<Tracker>(*_scheduler, *_trace, s.endpoint.empty() ? nullptr : &http(), s);
    }
    return *_tracker;
}

FileChooser& Platform::file_chooser() {
    if (!_file_chooser) {
        FileChooser::Options options;
        options.dialogs = !_config.headless;
        _file_chooser = std::make_unique<FileChooser>(*_scheduler, options);
    }
    return *_file_chooser;
}

PhotoLibrary& Platform::photos() {
    if (!_photos)
        _photos =
            std::make_unique<PhotoLibrary>(*_scheduler, _trace.get(), _config.pictures_dir, _config.book_id);
    return *_photos;
}

std::unique_ptr<KeyValueStore> Platform::open_store(const std::string& name) {
    return KeyValueStore::open(_config.data_dir, name, _trace.get());
}

void Platform::step() {
    if (_virtual) {
        ++_steps;
        // At 30 ticks a second, step 45 sets the time to 45 / 30 = 1.5 s. The division starts
        // afresh each time, so rounding errors don't add up.
        _virtual->set(static_cast<double>(_steps) / _scheduler->ticks_per_second());
    }
    // The time is already set here, so the tick's work sees the new time, and the flushes below
    // take in what that work traced.
    _scheduler->tick();
    _trace->flush_queued_logs();
    _trace->flush_due();
}

void Platform::run_for(Seconds seconds) {
    // Rounded to the nearest whole tick: at 30 a second, 0.02 s is 0.6 and runs one tick, while
    // 0.01 s is 0.3 and runs none. A negative span runs none either.
    auto n = static_cast<long long>(std::llround(seconds * _scheduler->ticks_per_second()));
    for (long long i = 0; i < n; ++i) step();
}

}  // namespace llyfr
