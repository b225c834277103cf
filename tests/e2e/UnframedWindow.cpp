/*
 * Puts a window of one colour above all others on its own connection; override-redirect keeps the
 * window manager from framing or moving it. Each request ends with XSync, so it has reached the
 * server when the call returns. The keyboard calls, like the destructor, do nothing when the
 * display could not be opened.
 */
#include "UnframedWindow.h"

#include "XSession.h"

#include <X11/Xlib.h>

UnframedWindow::UnframedWindow(int x, int y, int width, int height, unsigned long colour)
{
    m_display = XOpenDisplay(XSession::shared().display().c_str());
    if (!m_display)
        return;
    XSetWindowAttributes attributes {};
    attributes.override_redirect = True;
    attributes.background_pixel = colour;
    m_window = XCreateWindow(m_display, DefaultRootWindow(m_display), x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
        CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(m_display, m_window);
    XSync(m_display, False);
}

UnframedWindow::~UnframedWindow()
{
    if (!m_display)
        return;
    XDestroyWindow(m_display, m_window);
    XSync(m_display, False);
    XCloseDisplay(m_display);
}

bool UnframedWindow::grabKeyboard()
{
    if (!m_display)
        return false;
    // The grab is asynchronous for both keyboard and pointer, so neither freezes while it lasts.
    const int status = XGrabKeyboard(m_display, m_window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XSync(m_display, False);
    return status == GrabSuccess;
}

void UnframedWindow::ungrabKeyboard()
{
    if (!m_display)
        return;
    XUngrabKeyboard(m_display, CurrentTime);
    XSync(m_display, False);
}

void UnframedWindow::takeKeyboard()
{
    if (!m_display)
        return;
    // When this window goes away, the focus falls back to its parent, the root window.
    XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
    XSync(m_display, False);
}
