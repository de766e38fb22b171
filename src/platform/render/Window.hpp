#pragma once
// The desktop window: resizable, the design space letterboxed and scaled to fit (black bars),
// sharp on HiDPI screens, full screen with F11. Mouse and touch arrive in design-space
// coordinates; typed text and named keys go to the input router. One frame is shown per
// call to present(), synchronised with the display where the driver allows.

#include <memory>
#include <string>

#include "platform/display/Image.hpp"
#include "platform/render/Letterbox.hpp"

namespace llyfr {

class InputRouter;

struct WindowConfig {
    std::string title = "llyfr";
    int design_width = 1024;
    int design_height = 768;
    bool fullscreen = false;
};

class Window {
public:
    // Null, with a log line, when no window can be made (no display, no video driver).
    static std::unique_ptr<Window> open(const WindowConfig& config);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles every waiting window event: pointer, keys and text go to `input` (design space),
    // F11 toggles full screen, a close request is remembered.
    void pump(InputRouter& input);
    bool close_requested() const { return _close; }

    // Where the design space goes now; present() wants a frame of exactly this size.
    const Letterbox& letterbox() const { return _box; }
    // Shows `frame` (the design space drawn at letterbox() size) between the bars.
    void present(const Image& frame);

    void set_hand_cursor(bool hand);
    void set_fullscreen(bool on);
    bool fullscreen() const { return _fullscreen; }

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    void update_letterbox();
    std::unique_ptr<Impl> _impl;
    Letterbox _box;
    bool _close = false;
    bool _fullscreen = false;
    bool _hand = false;
};

}  // namespace llyfr
