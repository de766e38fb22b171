#pragma once
// The desktop window: resizable, the design space letterboxed and scaled to fit (black bars),
// sharp on HiDPI screens, full screen with F11. Mouse and touch arrive in design-space
// coordinates; typed text and named keys go to the input router.
//
// Frames are drawn straight into the window's own surface (on X11 a shared-memory image; no
// GL context is made) and only the rectangles that changed are sent to the screen. With
// `gpu`, or where the window system offers no such surface, frames go through an SDL
// texture instead (a GL renderer where there is one), as whole frames.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Image.hpp"
#include "platform/render/DamageRegion.hpp"
#include "platform/render/Letterbox.hpp"
#include "platform/render/Renderer.hpp"

namespace llyfr {

class InputRouter;

struct WindowConfig {
    std::string title = "llyfr";
    int design_width = 1024;
    int design_height = 768;
    bool fullscreen = false;
    // Draw through a texture rather than into the window's own surface.
    bool gpu = false;
};

class Window {
public:
    // Null, with a log line, when no window can be made (no display, no video driver). Call it
    // before starting threads: it sets variables of the environment while the video starts
    // (WindowStartEnv).
    static std::unique_ptr<Window> open(const WindowConfig& config);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles every waiting window event: pointer, keys and text go to `input` (design space),
    // F11 toggles full screen, a close request is remembered.
    void pump(InputRouter& input);
    bool close_requested() const { return _close; }

    // Where the design space goes now, fitted to the window's real size.
    const Letterbox& letterbox() const { return _box; }

    struct Frame {
        // The design space's pixels at letterbox() size (XRGB, opaque).
        PixelTarget target;
        // All of it is to be drawn: the pixels are new (the first frame, a resize, a new
        // letterbox). Otherwise they hold the last frame.
        bool whole = false;
    };
    // Where to draw the next frame. Valid until present().
    Frame frame();
    // Shows what was drawn: `rects` in frame pixels; `whole` shows the whole window, bars
    // included. Nothing drawn, nothing to present, unless showing_due().
    void present(const std::vector<PixelRect>& rects, bool whole);
    // The window must be shown whole even if nothing was drawn (an exposure: the window
    // system lost what it showed; our pixels still hold it).
    bool showing_due() const;

    // Frames go straight into the window's own surface (else through a texture).
    bool direct() const;
    uint64_t presents() const { return _presents; }

    void set_hand_cursor(bool hand);
    // Asks for full screen (or leaves it). Granted or not, the layout follows the window's
    // real size; a request not granted within a second is dropped with one log line.
    void set_fullscreen(bool on);
    bool fullscreen() const { return _fullscreen; }
    // The window's size as the window system reports it, in pixels.
    int width() const { return _real_w; }
    int height() const { return _real_h; }

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    void update_layout();
    void check_fullscreen();
    std::unique_ptr<Impl> _impl;
    Letterbox _box;
    int _real_w = 0, _real_h = 0;
    bool _close = false;
    bool _fullscreen = false;
    bool _hand = false;
    uint64_t _presents = 0;
};

}  // namespace llyfr
