#pragma once

namespace qw::platform {

class Window;

// What the desktop host learns about a window: it mirrors the window onto a native one.
// Every call comes on the main thread after the change has been made.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    virtual void frameChanged(Window&) {}
    virtual void alphaChanged(Window&) {}
    virtual void levelChanged(Window&) {}
    virtual void orderChanged(Window&) {}
    virtual void becameKey(Window&) {}
    // The window has redrawn the given part of its surface (in the surface's pixels).
    virtual void displayed(Window&) {}
    virtual void cursorChanged(Window&) {}
    virtual void titleChanged(Window&) {}
};

} // namespace qw::platform
