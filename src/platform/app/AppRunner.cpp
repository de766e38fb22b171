#include "platform/app/AppRunner.hpp"

#include <signal.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/Platform.hpp"
#include "platform/app/MessageScreen.hpp"
#include "platform/app/Script.hpp"
#include "platform/app/ScriptPlayer.hpp"
#include "platform/files/DataFiles.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/Png.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/render/ScreenRenderer.hpp"
#include "platform/render/Window.hpp"

namespace llyfr {

namespace {
// A book's settings live under its own id: the name of its folder (or zip, without ".zip"),
// with anything but letters, digits, "-", "_" and "." made "_".
std::string book_id(const std::string& book_dir) {
    std::string name = book_dir;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    if (auto slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
    if (name.size() > 4 && name.ends_with(".zip")) name.resize(name.size() - 4);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') c = '_';
    if (name.empty() || name == "." || name == "..") name = "book";
    return name;
}

// Saved pictures: $XDG_PICTURES_DIR is not read (it lives in a shell-syntax file); the usual
// ~/Pictures is, with our own folder in it.
std::string default_pictures_dir() {
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/Pictures/llyfr";
}
}  // namespace

namespace {

bool has_display() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

const Color SCREEN_BACKGROUND = Color::white();

std::string json_list(std::initializer_list<int> values) {
    std::string out = "[";
    for (int v : values) {
        if (out.size() > 1) out += ',';
        out += std::to_string(v);
    }
    out += ']';
    return out;
}

// The signal that asked the run to end, or 0. A handler may only set a flag of this type.
volatile std::sig_atomic_t stop_signal = 0;

extern "C" void on_stop_signal(int sig) { stop_signal = sig; }

// SIGINT and SIGTERM (Ctrl-C, a desktop session closing) end the run after the tick in
// progress, as closing the window does, so that the content shuts down and the trace and the
// store are closed. A second signal acts as it would without us (SA_RESETHAND), in case the
// shutdown itself hangs. A signal that was ignored when we started (a background job of a
// script) stays ignored. The handlers that were there before come back when the run ends.
class StopSignals {
public:
    StopSignals() {
        stop_signal = 0;
        take(SIGINT, _old_int);
        take(SIGTERM, _old_term);
    }
    ~StopSignals() {
        sigaction(SIGINT, &_old_int, nullptr);
        sigaction(SIGTERM, &_old_term, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    static void take(int sig, struct sigaction& old) {
        sigaction(sig, nullptr, &old);
        if (old.sa_handler == SIG_IGN) return;
        struct sigaction sa {};
        sa.sa_handler = on_stop_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART | SA_RESETHAND;
        sigaction(sig, &sa, nullptr);
    }
    struct sigaction _old_int {};
    struct sigaction _old_term {};
};

}  // namespace

AppRunner::AppRunner(RunOptions options, ContentFactory factory)
    : _options(std::move(options)), _factory(std::move(factory)) {}

AppRunner::~AppRunner() {
    // The content goes while the platform is whole; the platform before the window.
    _content.reset();
    _screen.reset();
    _platform.reset();
    _window.reset();
}

void AppRunner::error(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
}

int AppRunner::prepare() {
    Log::set_verbose(_options.verbose);
    if (!_options.script_file.empty()) {
        auto s = Script::load(_options.script_file);
        if (!s) {
            error(_options.script_file + ":" + std::to_string(s.error().line) + ": " + s.error().message);
            return 2;
        }
        _script = std::make_unique<Script>(std::move(*s));
        if (int line = _script->first_shot_line(); line && _options.shots_dir.empty()) {
            error(_options.script_file + ":" + std::to_string(line) + ": shot needs a --shots DIR");
            return 2;
        }
    }
    if (!_options.shots_dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(_options.shots_dir, ec);
        if (ec || !std::filesystem::is_directory(_options.shots_dir)) {
            error("llyfr: cannot make the shots folder " + _options.shots_dir + " (" + ec.message() + ")");
            return 2;
        }
    }

    _headless = _options.headless || !has_display();
    if (!_headless) {
        WindowConfig wc;
        const char* gpu = std::getenv("LLYFR_GPU");
        wc.gpu = _options.gpu || (gpu && std::string(gpu) == "1");
        _window = Window::open(wc);
        if (!_window) {
            log_line("llyfr: no window could be opened; running headless");
            _headless = true;
        }
    }

    PlatformConfig pc;
    pc.headless = _headless;
    pc.ticks_per_second = _options.fps;
    pc.seed = _options.seed;
    pc.book_dir = _options.book_dir;
    pc.data_dir =
        _options.data_dir.empty() ? DataFiles::default_root(book_id(_options.book_dir)) : _options.data_dir;
    pc.pictures_dir = _options.pictures_dir.empty() ? default_pictures_dir() : _options.pictures_dir;
    pc.book_id = book_id(_options.book_dir);
    if (!_options.applist_server.empty()) pc.applist_server = _options.applist_server;
    if (!_options.store_probe.empty()) pc.store_probe = _options.store_probe;
    _platform = std::make_unique<Platform>(pc);
    if (_window) _screen = std::make_unique<ScreenRenderer>(_platform->stage(), SCREEN_BACKGROUND);

    if (!_options.trace_file.empty() && !_platform->trace().open(_options.trace_file)) {
        error("llyfr: cannot write the trace to " + _options.trace_file);
        return 2;
    }
    return 0;
}

int AppRunner::run() {
    // Before the window opens, so that the window library leaves these signals to us.
    StopSignals signals;
    if (int code = prepare()) return code;
    if (_factory) _content = _factory();
    if (_content) _content->start(*this);
    loop();
    const int sig = stop_signal;
    if (sig)
        log_line(std::string("llyfr: ") + (sig == SIGINT ? "SIGINT" : "SIGTERM") + ": the run ends here");
    if (_content) _content->shutdown();
    if (!_options.shots_dir.empty()) write_shot(END_SHOT);
    _platform->trace().close();
    if (_failed) return 2;
    // A scripted headless run that was cut short did not do what it was asked.
    if (sig && _headless && _script && !_script_finished) return 128 + sig;
    if (_shot_failed) return 1;
    return _exit_code;
}

void AppRunner::loop() {
    Platform& p = *_platform;
    std::unique_ptr<ScriptPlayer> player;
    if (_script) {
        ScriptPlayer::Hooks hooks;
        hooks.started = [&p](const ScriptCommand& c) {
            p.trace().emit("script", {{"line", c.line}, {"command", c.source}});
        };
        hooks.shot = [this](const ScriptCommand& c) { write_shot(c.text); };
        // With a window, F11 is the window's, as at the keyboard.
        hooks.key = [this](const ScriptCommand& c) {
            if (!_window || c.text != "F11") return false;
            _window->set_fullscreen(!_window->fullscreen());
            return true;
        };
        player = std::make_unique<ScriptPlayer>(*_script, p.scheduler().ticks_per_second(), std::move(hooks));
    }
    const long headless_ticks = std::lround(HEADLESS_SECONDS * p.scheduler().ticks_per_second());
    long ticks = 0;

    using clock = std::chrono::steady_clock;
    auto interval =
        std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / _options.fps));
    auto next = clock::now();

    while (!_quit && !(_failed && _headless) && !stop_signal) {
        if (_window) {
            _window->pump(p.input());
            if (_window->close_requested()) break;
        }
        if (player && !_failed) {
            if (player->before_tick(p.input()) == ScriptPlayer::Step::End) {
                _script_finished = true;
                break;
            }
        } else if (_headless && ticks >= headless_ticks) {
            break;
        }
        p.step();
        ++ticks;
        if (_observer.tick) _observer.tick(p);
        if (_window) {
            _window->set_hand_cursor(p.input().hand_cursor());
            show_frame();
            next += interval;
            auto now = clock::now();
            // A tick that ran late starts the next one at once, but never more than one: far
            // behind, the lost time is dropped rather than ticked through without a pause.
            if (next + interval < now) next = now;
            if (next > now) std::this_thread::sleep_until(next);
        }
    }
}

// Paints what changed since the last frame and shows it; a frame where nothing changed is
// neither drawn nor shown.
void AppRunner::show_frame() {
    Trace& trace = _platform->trace();
    const Letterbox& box = _window->letterbox();
    if (!(box == _layout) || _window->fullscreen() != _layout_fullscreen) {
        _layout = box;
        _layout_fullscreen = _window->fullscreen();
        trace.emit("window", {{"width", _window->width()},
                              {"height", _window->height()},
                              {"fullscreen", _layout_fullscreen},
                              {"direct", _window->direct()},
                              {"letterbox", RawJson{json_list({box.x, box.y, box.width, box.height})}}});
    }
    Window::Frame target = _window->frame();
    if (target.target.empty()) return;
    auto f = _screen->render(target.target, Matrix::scaling(box.scale_x(), box.scale_y()), target.whole);
    const bool show_all = _window->showing_due();
    if (!f.painted() && !show_all) return;
    _window->present(f.rects, f.full || show_all);
    trace.emit("present", {{"rects", f.rects.size()}, {"pixels", f.pixels}, {"whole", f.full || show_all}});
}

Image AppRunner::screen() const {
    Stage& st = _platform->stage();
    Image img(st.stage_width(), st.stage_height());
    Renderer::render_screen(st, img, SCREEN_BACKGROUND);
    return img;
}

void AppRunner::write_shot(const std::string& file_name) {
    if (_observer.shot) _observer.shot(*_platform, file_name);
    std::string path = (std::filesystem::path(_options.shots_dir) / file_name).string();
    if (auto written = write_png(screen(), path); !written) {
        log_line(written.error());
        _shot_failed = true;
        return;
    }
    _platform->trace().emit("shot", {{"file", file_name}});
}

void AppRunner::fail_startup(const std::string& message) {
    if (_failed) return;
    _failed = true;
    log_line(message);
    Stage& st = _platform->stage();
    st.add_child(std::make_shared<MessageScreen>(message, st.stage_width(), st.stage_height()));
}

void AppRunner::quit(int exit_code) {
    _quit = true;
    _exit_code = exit_code;
}

}  // namespace llyfr
