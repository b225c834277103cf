/*
 * Opens its own connection to the private display and puts up a plain window that accepts keyboard
 * focus, then asks for it to be mapped until the window manager shows it or 20 s pass. Afterwards,
 * hasTheKeyboard asks the server who has the focus, and typed collects the text of the key presses
 * that arrived since the last call. The destructor removes the window and closes the connection,
 * and does nothing when the display never opened.
 */
#include "TypingWindow.h"

#include "XSession.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

TypingWindow::TypingWindow(int x, int y, int width, int height)
{
    m_display = XOpenDisplay(XSession::shared().display().c_str());
    if (!m_display)
        return;
    m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), x, y, static_cast<unsigned>(width),
        static_cast<unsigned>(height), 0, 0, 0x3a5a80);
    XStoreName(m_display, m_window, "Typing window");
    XSelectInput(m_display, m_window, KeyPressMask);
    XWMHints hints {};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(m_display, m_window, &hints);
    // The window manager maps it once it has framed it. One that is still starting up may
    // miss the request: it is made again.
    const auto start = std::chrono::steady_clock::now();
    // Set 10 s in the past so the first pass of the loop asks for the map at once; later passes
    // ask again every 2 s.
    auto askedAt = start - std::chrono::seconds(10);
    while (!m_mapped && std::chrono::steady_clock::now() < start + std::chrono::seconds(20)) {
        if (std::chrono::steady_clock::now() - askedAt > std::chrono::seconds(2)) {
            XMapWindow(m_display, m_window);
            askedAt = std::chrono::steady_clock::now();
        }
        XWindowAttributes attributes {};
        // Only IsViewable counts; after 20 s without it m_mapped stays false and open() answers
        // false.
        m_mapped = XGetWindowAttributes(m_display, m_window, &attributes) && attributes.map_state == IsViewable;
        if (!m_mapped)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TypingWindow::~TypingWindow()
{
    if (!m_display)
        return;
    XDestroyWindow(m_display, m_window);
    XSync(m_display, False);
    XCloseDisplay(m_display);
}

std::string TypingWindow::id() const { return std::to_string(m_window); }

bool TypingWindow::hasTheKeyboard() const
{
    if (!m_display)
        return false;
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(m_display, &focus, &revertTo);
    return focus == m_window;
}

const std::string& TypingWindow::typed()
{
    if (!m_display)
        return m_typed;
    // Syncing first queues every key press the server has already sent, so XPending sees them all.
    XSync(m_display, False);
    while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type != KeyPress)
            continue;
        char text[16] = {};
        KeySym keysym = 0;
        const int length = XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
        // Keys with no text, such as Shift, give a length of 0 and add nothing.
        m_typed.append(text, static_cast<std::size_t>(length > 0 ? length : 0));
    }
    return m_typed;
}
