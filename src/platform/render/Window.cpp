#include "platform/render/Window.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>

#include "platform/input/InputRouter.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/WindowStartEnv.hpp"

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
using SdlSurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter<SDL_Surface, SDL_FreeSurface>>;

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
        case SDLK_F5:
            return "F5";
        case SDLK_F11:
            return "F11";
        default:
            break;
    }
    if ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9))
        return std::string(1, static_cast<char>(k));
    return {};
}

// The window's size as the window system has it. SDL's own figure is what it asked for, which
// a full-screen request that nothing grants (no window manager) leaves wrong.
bool real_size(SDL_Window* w, int& width, int& height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
#if defined(SDL_VIDEO_DRIVER_X11)
    if (SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11) {
        XWindowAttributes a;
        if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a) && a.width > 0 &&
            a.height > 0) {
            width = a.width;
            height = a.height;
            return true;
        }
    }
#endif
    (void)w;
    (void)info;
    return false;
}

// Cairo's 32-bit layouts: one native word a pixel, red in bits 16-23.
bool cairo_layout(const SDL_PixelFormat* f) {
    return f && f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000 && f->Gmask == 0x0000FF00 &&
           f->Bmask == 0x000000FF;
}

// A full-screen request waits this long for the window system (milliseconds).
constexpr Uint64 FULLSCREEN_WAIT_MS = 1000;

}  // namespace

struct Window::Impl {
    VideoSubsystem video;
    WindowConfig config;
    SdlWindowPtr window;
    SdlCursorPtr arrow, hand;
    bool pointer_down = false;
    SDL_FingerID finger = 0;
    bool finger_down = false;

    // Direct: the window's own surface (SDL owns it; valid until the next resize).
    bool direct = false;
    SDL_Surface* surface = nullptr;
    Uint32 surface_format = 0;
    bool locked = false;
    // The frame drawn here first when the surface is not in Cairo's layout, or for the texture.
    Image staging;
    bool use_staging = false;

    // Texture path.
    SdlRendererPtr renderer;
    SdlTexturePtr texture;
    int texture_w = 0, texture_h = 0;

    bool whole = true;  // the next frame is drawn and shown whole
    // The window lost what it showed (an exposure) but our pixels still hold the last frame:
    // show all of them again, bars included, without drawing anew.
    bool show_all = false;
    const void* surface_pixels = nullptr;
    // A full-screen change waiting for the window system.
    bool fs_pending = false;
    bool fs_wanted = false;
    Uint64 fs_deadline = 0;

    // Window units to output pixels, from the last layout.
    int ww = 0, wh = 0, ow = 0, oh = 0;

    bool make_window(int x, int y, int w, int h, Uint32 extra) {
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | extra;
        window.reset(SDL_CreateWindow(config.title.c_str(), x, y, w, h, flags));
        if (!window) log_line(std::string("Window: cannot open a window (") + SDL_GetError() + ")");
        return window != nullptr;
    }

    // The window's own surface, in a layout we can draw into (or copy into). Empty string: fine.
    std::string attach_surface() {
        surface = SDL_GetWindowSurface(window.get());
        if (!surface) return SDL_GetError();
        if (surface->format->BytesPerPixel != 4 && surface->format->BytesPerPixel != 3 &&
            surface->format->BytesPerPixel != 2)
            return "a surface of " + std::to_string(surface->format->BytesPerPixel) + " bytes a pixel";
        if (surface_format && surface->format->format != surface_format)
            return std::string("the surface changed to ") + SDL_GetPixelFormatName(surface->format->format);
        surface_format = surface->format->format;
        use_staging = !cairo_layout(surface->format);
        // New memory holds nothing of the last frame.
        if (surface->pixels != surface_pixels) whole = true;
        surface_pixels = surface->pixels;
        return {};
    }

    bool make_renderer() {
        renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_PRESENTVSYNC));
        if (!renderer) renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
        if (!renderer) log_line(std::string("Window: cannot draw into the window (") + SDL_GetError() + ")");
        return renderer != nullptr;
    }

    // The texture path in place of the surface. SDL cannot give a window surface back, so
    // the window is opened anew where and as it was.
    bool fall_back(const std::string& why) {
        log_line("Window: cannot draw into the window's own surface (" + why +
                 "); drawing through a texture");
        direct = false;
        surface = nullptr;
        use_staging = true;
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = config.design_width,
            h = config.design_height;
        Uint32 extra = 0;
        if (window) {
            SDL_GetWindowPosition(window.get(), &x, &y);
            SDL_GetWindowSize(window.get(), &w, &h);
            extra = SDL_GetWindowFlags(window.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP;
            window.reset();
        }
        if (!make_window(x, y, w, h, extra)) return false;
        whole = true;
        return make_renderer();
    }

    // Output pixels of what the window shows now.
    void output_size(int& w, int& h) const {
        w = h = 0;
        if (direct && surface) {
            w = surface->w;
            h = surface->h;
        } else if (renderer) {
            SDL_GetRendererOutputSize(renderer.get(), &w, &h);
        }
    }
};

Window::Window(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

Window::~Window() {
    // Textures and renderer before the window, the window before the video subsystem.
    if (_impl) {
        if (_impl->locked && _impl->surface) SDL_UnlockSurface(_impl->surface);
        _impl->texture.reset();
        _impl->renderer.reset();
        _impl->window.reset();
    }
}

std::unique_ptr<Window> Window::open(const WindowConfig& config) {
    std::unique_ptr<Impl> impl;
    {
        WindowStartEnv start_env;  // while the video starts
        impl = std::make_unique<Impl>();
    }
    impl->config = config;
    if (!impl->video.ok) {
        log_line(std::string("Window: no video (") + SDL_GetError() + ")");
        return nullptr;
    }
    // Touch is handled as touch; no pointer events made up from it.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The window's surface is the window system's own pixels, not a GL texture: an emulated
    // GL would cost more than all our drawing.
    if (!config.gpu) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

    // Start at design size, each side cut to what the screen can show; the design space is
    // letterboxed into whatever that leaves.
    int w = config.design_width, h = config.design_height;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        w = std::max(1, std::min(w, static_cast<int>(0.95 * usable.w)));
        h = std::max(1, std::min(h, static_cast<int>(0.95 * usable.h)));
    }
    if (!impl->make_window(SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0)) return nullptr;
    if (config.gpu) {
        impl->use_staging = true;
        if (!impl->make_renderer()) return nullptr;
    } else if (std::string why = impl->attach_surface(); why.empty()) {
        impl->direct = true;
    } else if (!impl->fall_back(why)) {
        return nullptr;
    }
    impl->arrow.reset(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW));
    impl->hand.reset(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND));
    SDL_StartTextInput();

    auto win = std::unique_ptr<Window>(new Window(std::move(impl)));
    win->update_layout();
    if (config.fullscreen) win->set_fullscreen(true);
    return win;
}

bool Window::direct() const { return _impl->direct; }

// [SECTION] layout

void Window::update_layout() {
    Impl& m = *_impl;
    if (m.direct) {
        // The surface is remade after a resize; one in another layout ends the direct path.
        if (std::string why = m.attach_surface(); !why.empty()) m.fall_back(why);
    }
    int ow = 0, oh = 0;
    m.output_size(ow, oh);
    SDL_GetWindowSize(m.window.get(), &m.ww, &m.wh);
    int rw = 0, rh = 0;
    if (real_size(m.window.get(), rw, rh)) {
        // Window units are pixels on X11; lay out for what the window really is.
        ow = std::min(ow, rw);
        oh = std::min(oh, rh);
    } else {
        rw = ow;
        rh = oh;
    }
    m.ow = ow;
    m.oh = oh;
    _real_w = rw;
    _real_h = rh;
    Letterbox box = Letterbox::fit(m.config.design_width, m.config.design_height, ow, oh);
    if (!(box == _box)) m.whole = true;
    _box = box;
}

void Window::set_fullscreen(bool on) {
    Impl& m = *_impl;
    if (SDL_SetWindowFullscreen(m.window.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log_line(std::string("Window: cannot change full screen (") + SDL_GetError() + ")");
        return;
    }
    _fullscreen = on;
    m.fs_pending = true;
    m.fs_wanted = on;
    m.fs_deadline = SDL_GetTicks64() + FULLSCREEN_WAIT_MS;
    m.whole = true;
    update_layout();
}

// A change is granted when the window system has made the window what SDL asked for.
void Window::check_fullscreen() {
    Impl& m = *_impl;
    if (!m.fs_pending) return;
    update_layout();
    int sw = 0, sh = 0;
    SDL_GetWindowSizeInPixels(m.window.get(), &sw, &sh);
    bool granted = sw == _real_w && sh == _real_h;
    if (granted && m.fs_wanted) {
        SDL_Rect d;
        int index = SDL_GetWindowDisplayIndex(m.window.get());
        if (index >= 0 && SDL_GetDisplayBounds(index, &d) == 0) granted = _real_w >= d.w && _real_h >= d.h;
    }
    if (granted) {
        m.fs_pending = false;
        return;
    }
    if (SDL_GetTicks64() < m.fs_deadline) return;
    m.fs_pending = false;
    if (m.fs_wanted) {
        log_line(
            "Window: full screen was not granted within a second (no window manager?); staying in a window");
        SDL_SetWindowFullscreen(m.window.get(), 0);
        _fullscreen = false;
    }
    m.whole = true;
    update_layout();
}

// [SECTION] events

void Window::pump(InputRouter& input) {
    Impl& m = *_impl;
    check_fullscreen();
    auto to_design = [&](int x, int y) {
        return _box.window_to_design({double(x), double(y)}, m.ww, m.wh, m.ow, m.oh);
    };
    auto touch = [&](float fx, float fy) {
        // Fractions of SDL's window size, which may be larger than the real one.
        return to_design(static_cast<int>(fx * m.ww), static_cast<int>(fy * m.wh));
    };

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                _close = true;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        _close = true;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        update_layout();
                        m.whole = true;
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                        m.show_all = true;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID) input.move(to_design(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                    m.pointer_down = true;
                    input.press(to_design(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT &&
                    m.pointer_down) {
                    m.pointer_down = false;
                    input.release(to_design(e.button.x, e.button.y));
                }
                break;
            // One finger drives the pointer; others are ignored until it lifts.
            case SDL_FINGERDOWN:
                if (!m.finger_down && !m.pointer_down) {
                    m.finger_down = true;
                    m.finger = e.tfinger.fingerId;
                    Point p = touch(e.tfinger.x, e.tfinger.y);
                    input.move(p);
                    input.press(p);
                }
                break;
            case SDL_FINGERMOTION:
                if (m.finger_down && e.tfinger.fingerId == m.finger)
                    input.move(touch(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                if (m.finger_down && e.tfinger.fingerId == m.finger) {
                    m.finger_down = false;
                    input.release(touch(e.tfinger.x, e.tfinger.y));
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

// [SECTION] frames

Window::Frame Window::frame() {
    Impl& m = *_impl;
    Frame f;
    f.whole = m.whole;
    if (_box.width <= 0 || _box.height <= 0) return f;
    if (m.use_staging) {
        if (m.staging.width() != _box.width || m.staging.height() != _box.height) {
            m.staging = Image(_box.width, _box.height);
            f.whole = true;
        }
        f.target = PixelTarget::of(m.staging);
    } else if (m.surface) {
        if (SDL_MUSTLOCK(m.surface) && !m.locked) {
            if (SDL_LockSurface(m.surface) != 0) return f;
            m.locked = true;
        }
        auto* base = static_cast<unsigned char*>(m.surface->pixels);
        f.target.pixels = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(_box.y) * m.surface->pitch +
                                                      static_cast<size_t>(_box.x) * 4);
        f.target.width = _box.width;
        f.target.height = _box.height;
        f.target.stride = m.surface->pitch;
    }
    f.target.opaque = true;
    m.whole = f.whole;
    return f;
}

bool Window::showing_due() const { return _impl->whole || _impl->show_all; }

void Window::present(const std::vector<PixelRect>& rects, bool whole) {
    Impl& m = *_impl;
    whole = whole || m.whole || m.show_all;
    m.whole = false;
    m.show_all = false;
    ++_presents;
    const PixelRect frame{0, 0, _box.width, _box.height};

    if (!m.direct) {
        SDL_Renderer* r = m.renderer.get();
        if (!m.texture || m.texture_w != _box.width || m.texture_h != _box.height) {
            m.texture.reset(SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                              _box.width, _box.height));
            m.texture_w = m.texture_h = 0;
            if (m.texture) {
                // The frame is opaque: copy it, no blending.
                SDL_SetTextureBlendMode(m.texture.get(), SDL_BLENDMODE_NONE);
                m.texture_w = _box.width;
                m.texture_h = _box.height;
                whole = true;
            }
        }
        if (m.texture) {
            auto upload = [&](const PixelRect& pr) {
                SDL_Rect sr{pr.x, pr.y, pr.width, pr.height};
                const auto* src = reinterpret_cast<const unsigned char*>(m.staging.data()) +
                                  static_cast<size_t>(pr.y) * m.staging.stride() +
                                  static_cast<size_t>(pr.x) * 4;
                SDL_UpdateTexture(m.texture.get(), &sr, src, m.staging.stride());
            };
            if (whole)
                upload(frame);
            else
                for (auto& pr : rects)
                    if (auto c = pr.intersected(frame); !c.empty()) upload(c);
        }
        // A renderer shows whole frames: the bars come with each.
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        if (m.texture) {
            SDL_Rect dst{_box.x, _box.y, _box.width, _box.height};
            SDL_RenderCopy(r, m.texture.get(), nullptr, &dst);
        }
        SDL_RenderPresent(r);
        return;
    }

    if (!m.surface) return;
    if (m.use_staging) {
        // One copy, converting, of what was drawn.
        SdlSurfacePtr src(SDL_CreateRGBSurfaceWithFormatFrom(m.staging.data(), m.staging.width(),
                                                             m.staging.height(), 32, m.staging.stride(),
                                                             SDL_PIXELFORMAT_ARGB8888));
        if (src) {
            SDL_SetSurfaceBlendMode(src.get(), SDL_BLENDMODE_NONE);
            auto copy = [&](const PixelRect& pr) {
                SDL_Rect sr{pr.x, pr.y, pr.width, pr.height},
                    dr{pr.x + _box.x, pr.y + _box.y, pr.width, pr.height};
                SDL_BlitSurface(src.get(), &sr, m.surface, &dr);
            };
            if (whole)
                copy(frame);
            else
                for (auto& pr : rects) copy(pr);
        }
    }
    if (m.locked) {
        SDL_UnlockSurface(m.surface);
        m.locked = false;
    }
    if (whole) {
        // The bars: painted once per layout, with the whole window shown.
        Uint32 black = SDL_MapRGB(m.surface->format, 0, 0, 0);
        SDL_Rect bars[4] = {{0, 0, m.surface->w, _box.y},
                            {0, _box.y + _box.height, m.surface->w, m.surface->h - _box.y - _box.height},
                            {0, _box.y, _box.x, _box.height},
                            {_box.x + _box.width, _box.y, m.surface->w - _box.x - _box.width, _box.height}};
        for (auto& b : bars)
            if (b.w > 0 && b.h > 0) SDL_FillRect(m.surface, &b, black);
        SDL_UpdateWindowSurface(m.window.get());
        return;
    }
    std::vector<SDL_Rect> out;
    out.reserve(rects.size());
    for (auto& pr : rects)
        if (auto c = pr.intersected(frame); !c.empty())
            out.push_back({c.x + _box.x, c.y + _box.y, c.width, c.height});
    if (!out.empty()) SDL_UpdateWindowSurfaceRects(m.window.get(), out.data(), static_cast<int>(out.size()));
}

void Window::set_hand_cursor(bool hand) {
    if (hand == _hand) return;
    _hand = hand;
    SDL_Cursor* c = hand ? _impl->hand.get() : _impl->arrow.get();
    if (c) SDL_SetCursor(c);
}

}  // namespace llyfr
