#pragma once
// Runs an app from its command line to its exit status: reads the script, opens the window
// (or runs headless on the virtual clock), the trace and the shots folder, starts the content
// and runs ticks until the run ends (docs/cli.md says when).

#include <functional>
#include <memory>
#include <string>

#include "platform/app/AppContent.hpp"
#include "platform/app/AppHost.hpp"
#include "platform/app/RunOptions.hpp"
#include "platform/render/Letterbox.hpp"

namespace llyfr {

class Image;
class Platform;
class Script;
class ScreenRenderer;
class Window;

class AppRunner final : public AppHost {
public:
    using ContentFactory = std::function<std::unique_ptr<AppContent>()>;
    // A headless run without a script lasts this long (virtual time).
    static constexpr double HEADLESS_SECONDS = 10;
    static constexpr const char* END_SHOT = "end.png";

    AppRunner(RunOptions options, ContentFactory factory);
    ~AppRunner() override;
    AppRunner(const AppRunner&) = delete;
    AppRunner& operator=(const AppRunner&) = delete;

    // The whole run. Returns the exit status: 0 done, 1 a shot could not be written, 2 a bad
    // script or option, or a failed start-up. SIGINT and SIGTERM end the run cleanly, as a
    // closed window does (0); a headless script they cut short gives 128 + the signal (130,
    // 143). The handlers are the runner's for the length of the run only.
    int run();

    Platform& platform() override { return *_platform; }
    const RunOptions& options() const override { return _options; }
    void fail_startup(const std::string& message) override;
    void quit(int exit_code = 0) override;

    // The screen as a design-space picture (stage size), drawn now.
    Image screen() const;

    // Tests follow a run from inside: `tick` after every tick, `shot` just before each shot is
    // written (the stage as the shot will show it).
    struct Observer {
        std::function<void(Platform&)> tick;
        std::function<void(Platform&, const std::string& file)> shot;
    };
    void set_observer(Observer observer) { _observer = std::move(observer); }

private:
    int prepare();
    void loop();
    void write_shot(const std::string& file_name);
    void show_frame();
    void error(const std::string& message);

    RunOptions _options;
    ContentFactory _factory;
    std::unique_ptr<Script> _script;
    std::unique_ptr<Window> _window;
    std::unique_ptr<Platform> _platform;
    // Draws the stage into the window, where it changed; with a window only.
    std::unique_ptr<ScreenRenderer> _screen;
    // The layout last traced.
    Letterbox _layout;
    bool _layout_fullscreen = false;
    std::unique_ptr<AppContent> _content;
    Observer _observer;
    bool _headless = true;
    bool _failed = false;
    bool _quit = false;
    bool _shot_failed = false;
    // The script ran to its end (or its quit).
    bool _script_finished = false;
    int _exit_code = 0;
};

}  // namespace llyfr
