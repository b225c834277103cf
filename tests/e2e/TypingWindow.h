#pragma once

#include <string>

// Xlib's own names, without its macros (None, True, False), which clash with our headers.
typedef struct _XDisplay Display;

// Another program's window that the window manager frames, as an editor's is, and that
// writes down what is typed into it: the text of each key press it gets, on a connection of
// its own to the private display. It goes with the object.
class TypingWindow {
public:
    TypingWindow(int x, int y, int width, int height);
    ~TypingWindow();
    TypingWindow(const TypingWindow&) = delete;
    TypingWindow& operator=(const TypingWindow&) = delete;

    // Whether the display could be opened and the window manager has put the window up.
    bool open() const { return m_display != nullptr && m_mapped; }
    // The window's id, as xdotool names it.
    std::string id() const;
    // Whether the window has the keyboard, as the server says.
    bool hasTheKeyboard() const;
    // What has been typed into it so far.
    const std::string& typed();

private:
    Display* m_display = nullptr;
    unsigned long m_window = 0;
    bool m_mapped = false;
    std::string m_typed;
};
