#pragma once

#include "platform/graphics/Rect.h"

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
    // The application gave the keyboard up (see Application::deactivate): where the native
    // window has it, it goes back to where it was before.
    virtual void keyboardGivenUp(Window&) {}
    // Whether the native window has the keyboard focus; asked only of the key window of
    // the active application.
    virtual bool hasKeyboardFocus(const Window&) const { return true; }
    // The window has redrawn the given part of its surface (in the surface's pixels, from
    // its top-left).
    virtual void displayed(Window&, const Rect& /*device*/) {}
    virtual void cursorChanged(Window&) {}
    virtual void titleChanged(Window&) {}
    // Whether the window's image has reached the screen since it was last shown. A fade
    // asked for before that starts when it does (the host then calls
    // Window::frameReachedScreen()).
    virtual bool frameOnScreen(const Window&) const { return true; }
};

} // namespace qw::platform
