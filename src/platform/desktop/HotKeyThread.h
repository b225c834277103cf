#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/HotKeyPresses.h"
#include "platform/desktop/KeyboardHold.h"
#include "platform/desktop/OurWindows.h"

typedef struct xcb_connection_t xcb_connection_t;
typedef struct _XDisplay Display;

namespace qw::platform::desktop {

// The hot keys' grabs, on an X connection of their own that a thread of their own reads, so
// that the keyboard a press froze goes on within the hold's bound whatever the main thread
// does (busy, stalled, hung): only the client whose grab froze the keyboard can let it go.
//
// The grabs are made without owner events: from a press to its key's release every key
// event comes here. Keys for a window of ours that has the keyboard then are mailed to the
// main thread; others reach nobody. The keyboard goes on event by event meanwhile (each one
// is read here before the next is handed on), so that what is mailed stays in the order
// typed.
//
// Mail: what the thread tells the main thread (a press that acts, a hot key's key held or
// let go, the keyboard's arrival at a window of ours, a key for one). It is kept here and a
// client message to `mailbox` (a window of the main thread's connection) says that there is
// some. The server orders that message with every event of the main connection: whatever
// the main thread reads after it happened after the mail.
//
// SIGTSTP (Ctrl+Z in a terminal) lets go of the grabs before the process stops and takes
// them again when it goes on; a process stopped by SIGSTOP keeps them, and a press then
// freezes the keyboard until the process goes on or ends.
class HotKeyThread {
public:
    // A key event as the server reported it.
    struct Key {
        bool press = true;
        unsigned keyCode = 0;
        unsigned state = 0;
        unsigned long time = 0;
    };
    struct Mail {
        enum class Kind { Press, Held, Came, Key };
        explicit Mail(Kind k) : kind(k) {}
        Kind kind;
        // Press: the combination and the press's number, for the word on it.
        HotKeyPresses::Combination combination {};
        std::uint64_t press = 0;
        // Held: the key's code and whether it went down.
        unsigned xKeyCode = 0;
        bool down = false;
        // Came and Key: our window.
        unsigned long window = 0;
        // Came: the X key codes down as the keyboard came.
        std::vector<unsigned> keysDown;
        Key key {};
    };

    // `displayName` as Xlib names it; `significant` the modifier bits a combination is told
    // apart by.
    HotKeyThread(const std::string& displayName, const OurWindows& ours, unsigned long mailbox, unsigned long mailAtom,
                 unsigned significant);
    ~HotKeyThread();
    HotKeyThread(const HotKeyThread&) = delete;
    HotKeyThread& operator=(const HotKeyThread&) = delete;

    // Whether the connection and the thread run.
    bool running() const { return m_alive; }

    // Grabs a combination with each of `locks` added to its modifiers; answers whether every
    // grab was made (none stays made otherwise).
    bool grab(const HotKeyPresses::Combination& combination, const std::vector<unsigned>& locks);
    void ungrab(std::uint16_t keyCode, std::uint32_t modifiers, const std::vector<unsigned>& locks);
    // The main thread's word on a press it was mailed.
    void word(std::uint64_t press, bool oursAwaited);
    // A hiding began: keys typed from now on are kept for the program's window that gets the
    // focus next, within the bound, when a window of ours has it now.
    void hiding();
    // The mail that has come, oldest first.
    std::vector<Mail> takeMail();

private:
    using Time = KeyboardHold::Time;
    struct Command {
        enum class Kind { Grab, Ungrab, Word, Hiding, Stop };
        explicit Command(Kind k) : kind(k) {}
        Kind kind;
        HotKeyPresses::Combination combination {};
        std::vector<unsigned> locks;
        std::uint64_t press = 0;
        bool oursAwaited = false;
        std::shared_ptr<std::promise<bool>> answer;
    };

    void send(Command command);
    void run();
    void obey(Command& command);
    // One event of the connection (an xcb_generic_event_t).
    void handle(const void* event);
    void stepTheHold();
    // The keyboard goes on after an event of a grab of ours, or at the end of a hold: the next
    // event, while a hot key is down; all of them once none is.
    void goOn();
    bool grabTheKeyboard();
    void suspend();
    bool grabNow(const HotKeyPresses::Combination& combination, const std::vector<unsigned>& locks);
    void ungrabNow(const HotKeyPresses::Combination& combination, const std::vector<unsigned>& locks);
    void allowSync();
    // Where the focus is now, and our window when it is in one.
    OurWindows::Found whereIsTheFocus();
    void mail(Mail mail);
    void mailHeld(std::pair<unsigned, bool> held);
    Time now() const;

    const OurWindows& m_ours;
    unsigned long m_mailbox;
    unsigned long m_mailAtom;
    Display* m_xlib = nullptr;
    xcb_connection_t* m_connection = nullptr;
    unsigned long m_root = 0;
    unsigned long m_idMask = 0;
    unsigned long m_checkAtom = 0;
    int m_wake = -1;
    std::thread m_thread;
    std::atomic<bool> m_alive { false };

    std::mutex m_commandsMutex;
    std::deque<Command> m_commands;
    std::mutex m_mailMutex;
    std::vector<Mail> m_mail;

    // The thread's own.
    std::optional<HotKeyPresses> m_presses;
    KeyboardHold m_hold;
    std::uint64_t m_lastPress = 0;
    // Whether the hold is a grab of the whole keyboard made for a hiding.
    bool m_keyboardGrabbed = false;
    // The grabs made, each with its lock variants, to let go of at a suspension.
    std::vector<std::pair<HotKeyPresses::Combination, std::vector<unsigned>>> m_grabs;
};

} // namespace qw::platform::desktop
