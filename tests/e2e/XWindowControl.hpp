#pragma once
// The player's window on an X display, for what only X can do to it when no window manager
// runs: resize it, and expose it as when a window that covered it goes away. (Kept apart:
// Xlib's macros clash with GoogleTest's names.)

#include <memory>
#include <string>

namespace llyfr::test {

class XWindowControl {
public:
    // Finds the top window titled `title` on `display`.
    XWindowControl(const std::string& display, const std::string& title);
    ~XWindowControl();
    bool found() const;
    // Applied at once: nothing stands between the request and the X server.
    void resize(int width, int height);
    void expose();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace llyfr::test
