#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/desktop/DesktopGeometry.h"
#include "platform/desktop/FocusTracker.h"
#include "platform/desktop/HotKeyThread.h"
#include "platform/desktop/KeyMapping.h"
#include "platform/desktop/OurWindows.h"
#include "platform/desktop/XInputKeyRepeats.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkDisplay GdkDisplay;
typedef struct _GdkEventKey GdkEventKey;
typedef struct _XDisplay Display;

namespace qw::platform::desktop {

class GtkWindowHost;

// What the hosts of one desktop session share: the display, the coordinate mapping, the
// compositor question, the focus tracker, and the list of our native windows (window
// hosts and alert dialogs), which decides what counts as "ours".
class DesktopContext {
public:
    DesktopContext(GdkDisplay* display, FocusTracker& focus);

    GdkDisplay* display() const { return m_display; }
    const DesktopGeometry& geometry() const { return m_geometry; }
    void setGeometry(const DesktopGeometry& g) { m_geometry = g; }
    // Whether windows can be translucent: a compositing manager runs and the screen has
    // an RGBA visual. Without one, windows are opaque and fades are skipped.
    bool hasCompositor() const;
    FocusTracker& focusTracker() { return m_focus; }
    // A key event of GTK's as the server reported it, with the server's word on whether a
    // press is its auto-repeat.
    KeyMapping::ServerKey serverKey(const GdkEventKey& event) const;
    // The keys down now, as the server says: their physical keys.
    std::vector<std::uint32_t> keysDown() const;
    // A hot key's key (the server's key code) went down into its grab, or was let go: while
    // it is down nothing of it acts in our windows, wherever its release goes.
    void hotKeyHeld(unsigned hardwareKey, bool down);
    // The records of held keys of our native windows, the windows' and the questions', while
    // they are up: each is told of a hot key's key (see hotKeyHeld).
    void addKeyRecord(HeldKeys& record) { m_keyRecords.push_back(&record); }
    void removeKeyRecord(HeldKeys& record);

    // The keyboard at our windows' edges. Before a window of ours asks for the keyboard, the
    // window that has it is remembered (another program's; nothing when no program's window
    // has it); when the application gives the keyboard up while one of our windows has it,
    // that window gets it back at once, if it is still on the screen. Otherwise the keyboard
    // stays where it is, and the window manager moves it when our window goes; `onHiding` is
    // told either way, so that what is typed meanwhile is kept for the program that gets it.
    void rememberTheKeyboardsWindow();
    void giveTheKeyboardBack();
    void onHiding(std::function<void()> hiding) { m_hiding = std::move(hiding); }
    // Whether a window of ours waits for the keyboard: shown as the key window of the active
    // application, and not focused yet.
    bool keyboardAwaited() const;
    // The server gave the keyboard to our window `xid` (GTK may not have read it yet) while
    // the keys `keysDown` (X key codes) were down: the window is told.
    void keyboardCame(unsigned long xid, const std::vector<unsigned>& keysDown);
    // A key for our window `xid`, typed while a hot key was down, as GTK would have had it.
    void keyTyped(unsigned long xid, const HotKeyThread::Key& key);

    void addHost(GtkWindowHost* host);
    void removeHost(GtkWindowHost* host);
    const std::vector<GtkWindowHost*>& hosts() const { return m_hosts; }
    // Other native windows of ours (alert dialogs), while they are up.
    void addDialog(GtkWidget* dialog);
    void removeDialog(GtkWidget* dialog);
    // Answers every dialog that is up as closed by the window manager, so that the
    // program can end while a question waits (on SIGTERM at logout, say).
    void closeDialogs();

    // Our native windows: the one list of them, asked from any thread.
    const OurWindows& ours() const { return m_ours; }
    // Whether an X window is one of our native windows.
    bool isOurs(unsigned long xid) const { return m_ours.contains(xid); }
    // Whether one of our native windows has the keyboard focus, as far as GTK has read
    // the server's events.
    bool anyWindowFocused() const;
    // Where the keyboard focus is now. GTK learns of a change only from an event, which
    // waits unread while the main thread is busy: what it does not know yet, the server
    // is asked. A window of another program has it, framed or not; the window manager's
    // own windows and no window at all are nowhere, but only while a window of ours is
    // still on the screen.
    FocusTracker::Focus whereIsTheFocus() const;
    // The topmost of our windows that can carry a dialog: the key window's, else any
    // visible one (nullptr when none).
    GtkWidget* dialogParent() const;
    // The X server's current time, for taking the focus from a timer. Never later than the
    // server's own clock; asked of the server at most once a second.
    unsigned serverTime() const;

private:
    // Where the focus window stands, asked through the main connection.
    OurWindows::Found place(Display* dpy, unsigned long focus) const;
    // Whether a window of ours that we show is still on the screen, as far as GTK has read
    // the server's events: the window manager has neither unmapped nor iconified it.
    bool anyWindowOnTheScreen() const;

    GdkDisplay* m_display;
    FocusTracker& m_focus;
    DesktopGeometry m_geometry;
    XInputKeyRepeats m_keyRepeats;
    std::vector<GtkWindowHost*> m_hosts;
    std::vector<GtkWidget*> m_dialogs;
    std::vector<HeldKeys*> m_keyRecords;
    OurWindows m_ours;
    std::function<void()> m_hiding;
    // The window of another program that had the keyboard before ours took it (0: none).
    unsigned long m_keyboardsWindow = 0;
    // The server's time as last asked, and our monotonic clock (µs) when the answer came.
    mutable unsigned m_serverTime = 0;
    mutable std::int64_t m_serverTimeAt = 0;
};

} // namespace qw::platform::desktop
