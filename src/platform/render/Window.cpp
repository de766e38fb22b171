#include "platform/render/Window.hpp"

#include <SDL.h>

#include <algorithm>

#include "platform/input/InputRouter.hpp"
#include "platform/log/Log.hpp"

namespace llyfr {

namespace {

template <class T, void (*Destroy)(T*)>
struct SdlDeleter {
    void operator()(T* p) const {
        if (p) Destroy(p);
    }
};
using SdlWindowPtr = std::unique_ptr<SDL_Window, SdlDeleter<SDL_Window, SDL_DestroyWindow>>;
using SdlRendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter<SDL_Renderer, SDL_DestroyRenderer>>;
using SdlTexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter<SDL_Texture, SDL_DestroyTexture>>;
using SdlCursorPtr = std::unique_ptr<SDL_Cursor, SdlDeleter<SDL_Cursor, SDL_FreeCursor>>;

// Keeps the video subsystem up while a window lives.
struct VideoSubsystem {
    bool ok = false;
    VideoSubsystem() { ok = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0; }
    ~VideoSubsystem() {
        if (ok) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    VideoSubsystem(const VideoSubsystem&) = delete;
    VideoSubsystem& operator=(const VideoSubsystem&) = delete;
};

std::string key_name(SDL_Keycode k) {
    switch (k) {
        case SDLK_LEFT:
            return "Left";
        case SDLK_RIGHT:
            return "Right";
        case SDLK_UP:
            return "Up";
        case SDLK_DOWN:
            return "Down";
        case SDLK_SPACE:
            return "Space";
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return "Return";
        case SDLK_ESCAPE:
            return "Escape";
        case SDLK_BACKSPACE:
            return "BackSpace";
        case SDLK_DELETE:
            return "Delete";
        case SDLK_HOME:
            return "Home";
        case SDLK_END:
            return "End";
        case SDLK_TAB:
            return "Tab";
        case SDLK_F11:
            return "F11";
        default:
            break;
    }
    if ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9))
        return std::string(1, static_cast<char>(k));
    return {};
}

}  // namespace

struct Window::Impl {
    VideoSubsystem video;
    SdlWindowPtr window;
    SdlRendererPtr renderer;
    SdlTexturePtr texture;
    int texture_w = 0, texture_h = 0;
    SdlCursorPtr arrow, hand;
    WindowConfig config;
    bool pointer_down = false;
    SDL_FingerID finger = 0;
    bool finger_down = false;
};

Window::Window(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

Window::~Window() {
    // Textures and renderer before the window, the window before the video subsystem.
    if (_impl) {
        _impl->texture.reset();
        _impl->renderer.reset();
        _impl->window.reset();
    }
}

std::unique_ptr<Window> Window::open(const WindowConfig& config) {
    auto impl = std::make_unique<Impl>();
    impl->config = config;
    if (!impl->video.ok) {
        log_line(std::string("Window: no video (") + SDL_GetError() + ")");
        return nullptr;
    }
    // Touch is handled as touch; no pointer events made up from it.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");

    // Start at design size, each side cut to what the screen can show; the design space is
    // letterboxed into whatever that leaves.
    int w = config.design_width, h = config.design_height;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        w = std::max(1, std::min(w, static_cast<int>(0.95 * usable.w)));
        h = std::max(1, std::min(h, static_cast<int>(0.95 * usable.h)));
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    impl->window.reset(
        SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags));
    if (!impl->window) {
        log_line(std::string("Window: cannot open a window (") + SDL_GetError() + ")");
        return nullptr;
    }
    impl->renderer.reset(SDL_CreateRenderer(impl->window.get(), -1, SDL_RENDERER_PRESENTVSYNC));
    if (!impl->renderer)
        impl->renderer.reset(SDL_CreateRenderer(impl->window.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!impl->renderer) {
        log_line(std::string("Window: cannot draw into the window (") + SDL_GetError() + ")");
        return nullptr;
    }
    impl->arrow.reset(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW));
    impl->hand.reset(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND));
    SDL_StartTextInput();

    auto win = std::unique_ptr<Window>(new Window(std::move(impl)));
    if (config.fullscreen) win->set_fullscreen(true);
    win->update_letterbox();
    return win;
}

void Window::update_letterbox() {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(_impl->renderer.get(), &ow, &oh);
    _box = Letterbox::fit(_impl->config.design_width, _impl->config.design_height, ow, oh);
}

void Window::pump(InputRouter& input) {
    update_letterbox();
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(_impl->window.get(), &ww, &wh);
    SDL_GetRendererOutputSize(_impl->renderer.get(), &ow, &oh);
    auto to_design = [&](int x, int y) {
        return _box.window_to_design({double(x), double(y)}, ww, wh, ow, oh);
    };

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                _close = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) _close = true;
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    update_letterbox();
                    SDL_GetWindowSize(_impl->window.get(), &ww, &wh);
                    SDL_GetRendererOutputSize(_impl->renderer.get(), &ow, &oh);
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID) input.move(to_design(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                    _impl->pointer_down = true;
                    input.press(to_design(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT &&
                    _impl->pointer_down) {
                    _impl->pointer_down = false;
                    input.release(to_design(e.button.x, e.button.y));
                }
                break;
            // One finger drives the pointer; others are ignored until it lifts.
            case SDL_FINGERDOWN:
                if (!_impl->finger_down && !_impl->pointer_down) {
                    _impl->finger_down = true;
                    _impl->finger = e.tfinger.fingerId;
                    Point p = _box.touch_to_design(e.tfinger.x, e.tfinger.y, ow, oh);
                    input.move(p);
                    input.press(p);
                }
                break;
            case SDL_FINGERMOTION:
                if (_impl->finger_down && e.tfinger.fingerId == _impl->finger)
                    input.move(_box.touch_to_design(e.tfinger.x, e.tfinger.y, ow, oh));
                break;
            case SDL_FINGERUP:
                if (_impl->finger_down && e.tfinger.fingerId == _impl->finger) {
                    _impl->finger_down = false;
                    input.release(_box.touch_to_design(e.tfinger.x, e.tfinger.y, ow, oh));
                }
                break;
            case SDL_KEYDOWN: {
                if (e.key.keysym.sym == SDLK_F11) {
                    if (!e.key.repeat) set_fullscreen(!_fullscreen);
                    break;
                }
                std::string name = key_name(e.key.keysym.sym);
                if (!name.empty()) input.key_down(name);
                break;
            }
            case SDL_KEYUP: {
                if (e.key.keysym.sym == SDLK_F11) break;
                std::string name = key_name(e.key.keysym.sym);
                if (!name.empty()) input.key_up(name);
                break;
            }
            case SDL_TEXTINPUT:
                input.text(e.text.text);
                break;
            default:
                break;
        }
    }
}

void Window::present(const Image& frame) {
    SDL_Renderer* r = _impl->renderer.get();
    if (frame.width() != _impl->texture_w || frame.height() != _impl->texture_h || !_impl->texture) {
        _impl->texture.reset();
        _impl->texture_w = _impl->texture_h = 0;
        if (!frame.empty()) {
            _impl->texture.reset(SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                                   frame.width(), frame.height()));
            if (_impl->texture) {
                // The frame is opaque: copy it, no blending.
                SDL_SetTextureBlendMode(_impl->texture.get(), SDL_BLENDMODE_NONE);
                _impl->texture_w = frame.width();
                _impl->texture_h = frame.height();
            }
        }
    }
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    if (_impl->texture) {
        SDL_UpdateTexture(_impl->texture.get(), nullptr, frame.data(), frame.stride());
        SDL_Rect dst{_box.x, _box.y, _box.width, _box.height};
        SDL_RenderCopy(r, _impl->texture.get(), nullptr, &dst);
    }
    SDL_RenderPresent(r);
}

void Window::set_hand_cursor(bool hand) {
    if (hand == _hand) return;
    _hand = hand;
    SDL_Cursor* c = hand ? _impl->hand.get() : _impl->arrow.get();
    if (c) SDL_SetCursor(c);
}

void Window::set_fullscreen(bool on) {
    if (SDL_SetWindowFullscreen(_impl->window.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log_line(std::string("Window: cannot change full screen (") + SDL_GetError() + ")");
        return;
    }
    _fullscreen = on;
    update_letterbox();
}

}  // namespace llyfr
