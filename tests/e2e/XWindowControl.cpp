/*
 * Works on another program's X window over a display connection of its own. The constructor
 * connects and searches the window tree once; later requests go to the window found then, and do
 * nothing if there was none.
 */
#include "e2e/XWindowControl.hpp"

#include <X11/Xlib.h>

namespace llyfr::test {

struct XWindowControl::Impl {
    Display* dpy = nullptr;
    Window win = 0;

    // Depth first, `w` before its children: the first window whose name equals `title` exactly, or
    // 0.
    Window find(Window w, const std::string& title) {
        char* name = nullptr;
        if (XFetchName(dpy, w, &name) && name) {
            bool match = title == name;
            XFree(name);
            if (match) return w;
        }
        Window root, parent, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy, w, &root, &parent, &kids, &n)) return 0;
        Window hit = 0;
        for (unsigned i = 0; i < n && !hit; ++i) hit = find(kids[i], title);
        if (kids) XFree(kids);
        return hit;
    }
};

XWindowControl::XWindowControl(const std::string& display, const std::string& title)
    : _impl(std::make_unique<Impl>()) {
    _impl->dpy = XOpenDisplay(display.c_str());
    if (_impl->dpy) _impl->win = _impl->find(DefaultRootWindow(_impl->dpy), title);
}

XWindowControl::~XWindowControl() {
    if (_impl->dpy) XCloseDisplay(_impl->dpy);
}

bool XWindowControl::found() const { return _impl->win != 0; }

void XWindowControl::resize(int width, int height) {
    if (!found()) return;
    XResizeWindow(_impl->dpy, _impl->win, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // Xlib buffers requests; the sync sends this one and waits until the server has handled it.
    XSync(_impl->dpy, False);
}

void XWindowControl::expose() {
    if (!found()) return;
    // Zero width and height reach to the window's far edges; True asks for the Expose events.
    XClearArea(_impl->dpy, _impl->win, 0, 0, 0, 0, True);
    XSync(_impl->dpy, False);
}

}  // namespace llyfr::test
