#pragma once

// Xlib's own names, without its macros (None, True, False), which clash with our headers.
typedef struct _XDisplay Display;

// Another program's window that no window manager frames (a launcher's, a picker's, a
// pop-up menu's): override-redirect, filled with one colour, on a connection of its own to
// the private display, and mapped above every other window at once. It goes with the object.
class UnframedWindow {
public:
    UnframedWindow(int x, int y, int width, int height, unsigned long colour);
    ~UnframedWindow();
    UnframedWindow(const UnframedWindow&) = delete;
    UnframedWindow& operator=(const UnframedWindow&) = delete;

    // Whether the display could be opened and the window is there.
    bool open() const { return m_display != nullptr; }
    Display* display() const { return m_display; }
    unsigned long window() const { return m_window; }
    // Gives it the keyboard, as its own program does (no window manager asks first).
    void takeKeyboard();
    // Grabs the keyboard, as a launcher or a screenshot tool does while it is up: every key
    // comes to it until it lets go. Answers whether the server granted the grab.
    bool grabKeyboard();
    void ungrabKeyboard();

private:
    Display* m_display = nullptr;
    unsigned long m_window = 0;
};
