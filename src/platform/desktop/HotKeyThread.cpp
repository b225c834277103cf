#include "platform/desktop/HotKeyThread.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include <fmt/format.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/foundation/Log.h"

// After our own headers: Xlib defines macros (None, True, False, Bool) that clash with them.
#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace qw::platform::desktop {

namespace {

// The thread's wake-up, for SIGTSTP's handler: it may only write there.
std::atomic<int> suspendWake { -1 };
std::atomic<bool> suspendAsked { false };
std::atomic<bool> continued { false };

// Safe in a signal handler.
void wake(int fd)
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(fd, &one, sizeof one);
}

void drain(int fd)
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(fd, &count, sizeof count);
}

// SIGTSTP: the thread lets go of the grabs and stops the process; without a thread to do it
// (none started, or its connection broke), the process stops at once, as it would by default.
void onSuspend(int)
{
    const int saved = errno;
    if (const int fd = suspendWake.load(); fd >= 0) {
        suspendAsked = true;
        wake(fd);
    } else {
        kill(getpid(), SIGSTOP);
    }
    errno = saved;
}

void onContinue(int)
{
    const int saved = errno;
    continued = true;
    if (const int fd = suspendWake.load(); fd >= 0)
        wake(fd);
    errno = saved;
}

// Asks the server for raw key events on the root window, where it has them; answers the
// XInput extension's major opcode, or -1.
int selectRawKeys(xcb_connection_t* c, xcb_window_t root)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_input_id);
    if (!extension || !extension->present)
        return -1;
    xcb_input_xi_query_version_reply_t* version = xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr);
    const bool two = version && version->major_version >= 2;
    std::free(version);
    if (!two)
        return -1;
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask {};
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL;
    mask.head.mask_len = 1;
    mask.bits = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE;
    if (xcb_generic_error_t* error = xcb_request_check(c, xcb_input_xi_select_events_checked(c, root, 1, &mask.head))) {
        std::free(error);
        return -1;
    }
    return extension->major_opcode;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::char_traits<char>::length(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t { XCB_ATOM_NONE };
    std::free(reply);
    return a;
}

KeyboardHold::Focus focusOf(OurWindows::Place place)
{
    switch (place) {
    case OurWindows::Place::Ours: return KeyboardHold::Focus::Ours;
    case OurWindows::Place::Program: return KeyboardHold::Focus::Program;
    case OurWindows::Place::NoProgram:
    case OurWindows::Place::Gone: break;
    }
    return KeyboardHold::Focus::Nowhere;
}

} // namespace

HotKeyThread::HotKeyThread(const std::string& displayName, const OurWindows& ours, unsigned long mailbox, unsigned long mailAtom,
                           unsigned significant)
    : m_ours(ours), m_mailbox(mailbox), m_mailAtom(mailAtom)
{
    m_xlib = XOpenDisplay(displayName.c_str());
    if (!m_xlib) {
        Log::write("hot key: no connection of its own to the display; Super+Escape does nothing");
        return;
    }
    // A held key repeats as presses alone, without a release before each: only its last
    // release lets it go.
    XkbSetDetectableAutoRepeat(m_xlib, True, nullptr);
    // Everything else goes through XCB, whose requests answer their own errors, away from
    // the process's Xlib error handler, which belongs to GDK and its thread.
    XSetEventQueueOwner(m_xlib, XCBOwnsEventQueue);
    m_connection = XGetXCBConnection(m_xlib);
    const int screenNumber = DefaultScreen(m_xlib);
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem > 1; ++i)
        xcb_screen_next(&screens);
    m_root = screens.data->root;
    m_idMask = setup->resource_id_mask;
    m_checkAtom = atom(m_connection, "_NET_SUPPORTING_WM_CHECK");
    m_presses.emplace(m_root, selectRawKeys(m_connection, static_cast<xcb_window_t>(m_root)), significant);
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0) {
        Log::write("hot key: no wake-up for its thread; Super+Escape does nothing");
        return;
    }
    m_alive = true;
    suspendWake = m_wake;
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error& e) {
        m_alive = false;
        suspendWake = -1;
        Log::write(std::string("hot key: no thread for it (") + e.what() + "); Super+Escape does nothing");
        return;
    }
    struct sigaction action {};
    action.sa_handler = onSuspend;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTSTP, &action, nullptr);
    action.sa_handler = onContinue;
    sigaction(SIGCONT, &action, nullptr);
}

HotKeyThread::~HotKeyThread()
{
    if (m_thread.joinable()) {
        send(Command(Command::Kind::Stop));
        m_thread.join();
    }
    // Suspended from now on, the process stops as usual.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTSTP, &action, nullptr);
    sigaction(SIGCONT, &action, nullptr);
    suspendWake = -1;
    if (m_wake >= 0)
        close(m_wake);
    // The grabs go with the connection.
    if (m_xlib)
        XCloseDisplay(m_xlib);
}

void HotKeyThread::send(Command command)
{
    {
        std::lock_guard lock(m_commandsMutex);
        m_commands.push_back(std::move(command));
    }
    if (m_wake >= 0)
        wake(m_wake);
}

bool HotKeyThread::grab(const HotKeyPresses::Combination& combination, const std::vector<unsigned>& locks)
{
    if (!m_alive)
        return false;
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> made = answer->get_future();
    Command command(Command::Kind::Grab);
    command.combination = combination;
    command.locks = locks;
    command.answer = answer;
    send(std::move(command));
    // The thread answers at once; one that has ended never will.
    if (made.wait_for(std::chrono::seconds(2)) != std::future_status::ready)
        return false;
    try {
        return made.get();
    } catch (const std::future_error&) {
        return false;
    }
}

void HotKeyThread::ungrab(std::uint16_t keyCode, std::uint32_t modifiers, const std::vector<unsigned>& locks)
{
    HotKeyPresses::Combination combination;
    combination.keyCode = keyCode;
    combination.modifiers = modifiers;
    Command command(Command::Kind::Ungrab);
    command.combination = combination;
    command.locks = locks;
    send(std::move(command));
}

void HotKeyThread::word(std::uint64_t press, bool oursAwaited)
{
    Command command(Command::Kind::Word);
    command.press = press;
    command.oursAwaited = oursAwaited;
    send(std::move(command));
}

void HotKeyThread::hiding() { send(Command(Command::Kind::Hiding)); }

std::vector<HotKeyThread::Mail> HotKeyThread::takeMail()
{
    std::lock_guard lock(m_mailMutex);
    std::vector<Mail> mail;
    mail.swap(m_mail);
    return mail;
}

HotKeyThread::Time HotKeyThread::now() const
{
    // Elapsed time that setting the wall clock does not move.
    timespec t {};
    clock_gettime(CLOCK_BOOTTIME, &t);
    return Time(static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000);
}

void HotKeyThread::run()
{
    xcb_connection_t* c = m_connection;
    // However the thread ends, SIGTSTP no longer waits for it.
    struct Ended {
        ~Ended() { suspendWake = -1; }
    } ended;
    for (;;) {
        std::deque<Command> commands;
        {
            std::lock_guard lock(m_commandsMutex);
            commands.swap(m_commands);
        }
        for (Command& command : commands) {
            if (command.kind == Command::Kind::Stop) {
                goOn();
                m_alive = false;
                return;
            }
            obey(command);
        }
        if (suspendAsked.exchange(false))
            suspend();
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            handle(event);
            std::free(event);
        }
        if (xcb_connection_has_error(c)) {
            // The server has gone (the session ends): so have the grabs.
            Log::write("hot key: the connection to the display broke; Super+Escape does nothing from now on");
            m_alive = false;
            std::lock_guard lock(m_commandsMutex);
            m_commands.clear();
            return;
        }
        stepTheHold();
        xcb_flush(c);
        // Answers waited for meanwhile may have brought events with them.
        if (xcb_generic_event_t* event = xcb_poll_for_queued_event(c)) {
            handle(event);
            std::free(event);
            continue;
        }
        int timeout = -1;
        if (const std::optional<Time> due = m_hold.due(now()))
            timeout = static_cast<int>(std::max<std::int64_t>(0, (*due - now()).count()));
        pollfd fds[] = { { xcb_get_file_descriptor(c), POLLIN, 0 }, { m_wake, POLLIN, 0 } };
        if (poll(fds, 2, timeout) > 0 && (fds[1].revents & POLLIN))
            drain(m_wake);
    }
}

void HotKeyThread::obey(Command& command)
{
    switch (command.kind) {
    case Command::Kind::Grab: {
        const bool made = grabNow(command.combination, command.locks);
        if (made) {
            m_presses->add(command.combination);
            m_grabs.emplace_back(command.combination, command.locks);
        }
        command.answer->set_value(made);
        break;
    }
    case Command::Kind::Ungrab: {
        const auto grabbed = std::find_if(m_grabs.begin(), m_grabs.end(), [&](const auto& g) {
            return g.first.keyCode == command.combination.keyCode && g.first.modifiers == command.combination.modifiers;
        });
        if (grabbed != m_grabs.end()) {
            ungrabNow(grabbed->first, grabbed->second);
            m_grabs.erase(grabbed);
        }
        m_presses->remove(command.combination.keyCode, command.combination.modifiers);
        break;
    }
    case Command::Kind::Word:
        m_hold.word(command.press, command.oursAwaited);
        break;
    case Command::Kind::Hiding:
        if (m_hold.holding()) {
            m_hold.hiding(now());
        } else if (whereIsTheFocus().place == OurWindows::Place::Ours) {
            // Nothing holds the keyboard: a grab of it keeps what is typed from the window going
            // away until another program's window has the focus.
            if (grabTheKeyboard())
                m_hold.hiding(now());
        }
        break;
    case Command::Kind::Stop:
        break;
    }
}

void HotKeyThread::handle(const void* any)
{
    const auto* event = static_cast<const xcb_generic_event_t*>(any);
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_GE_GENERIC) {
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (generic->event_type != XCB_INPUT_RAW_KEY_PRESS && generic->event_type != XCB_INPUT_RAW_KEY_RELEASE)
            return;
        const auto* raw = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event);
        XIRawEvent made {};
        made.evtype = generic->event_type == XCB_INPUT_RAW_KEY_PRESS ? XI_RawKeyPress : XI_RawKeyRelease;
        made.detail = static_cast<int>(raw->detail);
        made.time = raw->time;
        XEvent x {};
        x.xcookie.type = GenericEvent;
        x.xcookie.extension = generic->extension;
        x.xcookie.evtype = made.evtype;
        x.xcookie.data = &made;
        const HotKeyPresses::Reading reading = m_presses->read(x);
        if (reading.held)
            mailHeld(*reading.held);
        return;
    }
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return;
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    XEvent x {};
    x.xkey.type = type == XCB_KEY_PRESS ? KeyPress : KeyRelease;
    x.xkey.window = key->event;
    x.xkey.root = key->root;
    x.xkey.keycode = key->detail;
    x.xkey.state = key->state;
    x.xkey.time = key->time;
    const HotKeyPresses::Reading reading = m_presses->read(x);
    if (reading.pressed) {
        // The keyboard stays frozen until the main thread's word, or the bound. The grab
        // that the press began ends with its key's release, which the server may hand on
        // before it freezes the keyboard: a grab of the whole keyboard keeps it frozen.
        grabTheKeyboard();
        m_hold.pressed(now(), ++m_lastPress);
        Mail press(Mail::Kind::Press);
        press.combination = *reading.pressed;
        press.press = m_lastPress;
        mail(press);
    }
    if (reading.held)
        mailHeld(*reading.held);
    if (!reading.usedUp) {
        // Typed while a hot key is down: it goes where it would without the grab, when that
        // is a window of ours; to nobody else.
        const OurWindows::Found found = whereIsTheFocus();
        if (found.place == OurWindows::Place::Ours) {
            Mail typed(Mail::Kind::Key);
            typed.window = found.window;
            typed.key = { type == XCB_KEY_PRESS, key->detail, key->state, key->time };
            mail(typed);
        }
    }
    if (!m_hold.holding())
        goOn();
}

void HotKeyThread::stepTheHold()
{
    if (!m_hold.holding())
        return;
    const std::optional<Time> due = m_hold.due(now());
    if (due && *due > now())
        return;
    std::optional<KeyboardHold::Focus> focus;
    OurWindows::Found found { OurWindows::Place::NoProgram };
    if (m_hold.asksTheFocus()) {
        found = whereIsTheFocus();
        focus = focusOf(found.place);
    }
    switch (m_hold.step(now(), focus)) {
    case KeyboardHold::Step::Keep:
        return;
    case KeyboardHold::Step::Arrived: {
        // The window hears of the keyboard before the keys handed on from now reach it.
        Mail came(Mail::Kind::Came);
        came.window = found.window;
        // The keys down now were pressed elsewhere; those handed on from now were not.
        if (xcb_query_keymap_reply_t* keymap = xcb_query_keymap_reply(m_connection, xcb_query_keymap(m_connection), nullptr)) {
            for (unsigned code = 0; code < 256; ++code)
                if (keymap->keys[code / 8] & (1u << (code % 8)))
                    came.keysDown.push_back(code);
            std::free(keymap);
        }
        mail(came);
        goOn();
        return;
    }
    case KeyboardHold::Step::LetGo:
        goOn();
        return;
    }
}

bool HotKeyThread::grabTheKeyboard()
{
    xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(m_connection,
        xcb_grab_keyboard(m_connection, 0, static_cast<xcb_window_t>(m_root), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                          XCB_GRAB_MODE_SYNC),
        nullptr);
    if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS)
        m_keyboardGrabbed = true;
    std::free(reply);
    return m_keyboardGrabbed;
}

void HotKeyThread::goOn()
{
    if (m_keyboardGrabbed && !m_presses->holding()) {
        // The keys it kept go to whoever has the focus now.
        xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
        m_keyboardGrabbed = false;
    } else {
        // While a hot key is down, every key event still comes here, one at a time.
        allowSync();
    }
}

void HotKeyThread::allowSync()
{
    // The next key event of a grab of ours is handed on, then the keyboard waits for us again;
    // the release of the grab's key ends the grab and the waiting. Nothing happens while no
    // grab of ours holds the keyboard.
    xcb_allow_events(m_connection, XCB_ALLOW_SYNC_KEYBOARD, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
}

void HotKeyThread::suspend()
{
    Log::write("hot key: stopped (SIGTSTP): Super+Escape belongs to the other programs until this one goes on");
    m_hold = KeyboardHold {};
    if (m_keyboardGrabbed) {
        xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
        m_keyboardGrabbed = false;
    }
    xcb_allow_events(m_connection, XCB_ALLOW_ASYNC_KEYBOARD, XCB_CURRENT_TIME);
    for (const auto& [combination, locks] : m_grabs)
        ungrabNow(combination, locks);
    // Once the server has done all of it, nothing of ours holds the keyboard while we stand.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    continued = false;
    kill(getpid(), SIGSTOP);
    // The stop reaches this thread only at one of its next system calls: the grabs are taken
    // again once the process has been continued, not before.
    while (!continued) {
        pollfd wakeUp { m_wake, POLLIN, 0 };
        if (poll(&wakeUp, 1, 1000) > 0)
            drain(m_wake);
        std::lock_guard lock(m_commandsMutex);
        if (std::any_of(m_commands.begin(), m_commands.end(), [](const Command& c) { return c.kind == Command::Kind::Stop; }))
            return;
    }
    // Going on.
    for (const auto& [combination, locks] : m_grabs)
        if (!grabNow(combination, locks))
            Log::write(fmt::format("hot key: could not grab key code {} with modifiers {:#x} again after a suspension; another "
                                   "program holds it",
                                   combination.keyCode, combination.modifiers));
}

bool HotKeyThread::grabNow(const HotKeyPresses::Combination& combination, const std::vector<unsigned>& locks)
{
    std::vector<xcb_void_cookie_t> cookies;
    for (unsigned lock : locks)
        cookies.push_back(xcb_grab_key_checked(m_connection, 0, static_cast<xcb_window_t>(m_root),
                                               static_cast<std::uint16_t>(combination.xModifiers | lock),
                                               static_cast<xcb_keycode_t>(combination.xKeyCode), XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_SYNC));
    bool made = true;
    for (xcb_void_cookie_t cookie : cookies)
        if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
            made = false;
            std::free(error);
        }
    // Another client holds the combination: let go of whatever part we got.
    if (!made)
        ungrabNow(combination, locks);
    return made;
}

void HotKeyThread::ungrabNow(const HotKeyPresses::Combination& combination, const std::vector<unsigned>& locks)
{
    for (unsigned lock : locks)
        xcb_ungrab_key(m_connection, static_cast<xcb_keycode_t>(combination.xKeyCode), static_cast<xcb_window_t>(m_root),
                       static_cast<std::uint16_t>(combination.xModifiers | lock));
    xcb_flush(m_connection);
}

OurWindows::Found HotKeyThread::whereIsTheFocus()
{
    xcb_connection_t* c = m_connection;
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const unsigned long focus = reply ? reply->focus : 0;
    std::free(reply);
    const auto named = [&](xcb_window_t on) -> std::optional<unsigned long> {
        xcb_get_property_reply_t* property = xcb_get_property_reply(c,
            xcb_get_property(c, 0, on, static_cast<xcb_atom_t>(m_checkAtom), XCB_ATOM_WINDOW, 0, 1), nullptr);
        std::optional<unsigned long> window;
        if (property && property->format == 32 && xcb_get_property_value_length(property) == 4)
            window = *static_cast<const xcb_window_t*>(xcb_get_property_value(property));
        std::free(property);
        return window;
    };
    OurWindows::Desktop desktop { m_root, std::nullopt, m_idMask };
    // The window manager's window names itself too, as long as that window manager runs.
    if (const auto check = named(static_cast<xcb_window_t>(m_root)); check && named(static_cast<xcb_window_t>(*check)) == check)
        desktop.windowManager = check;
    return m_ours.place(focus, desktop, [&](unsigned long window) -> std::optional<unsigned long> {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, static_cast<xcb_window_t>(window)), nullptr);
        if (!tree)
            return std::nullopt;
        const unsigned long parent = tree->parent;
        std::free(tree);
        return parent;
    });
}

void HotKeyThread::mailHeld(std::pair<unsigned, bool> held)
{
    Mail mail(Mail::Kind::Held);
    mail.xKeyCode = held.first;
    mail.down = held.second;
    this->mail(mail);
}

void HotKeyThread::mail(Mail mail)
{
    {
        std::lock_guard lock(m_mailMutex);
        m_mail.push_back(std::move(mail));
    }
    // Sent before the keyboard goes on: the main connection reads the message before any key
    // event handed on after it.
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(m_mailbox);
    message.type = static_cast<xcb_atom_t>(m_mailAtom);
    xcb_send_event(m_connection, 0, static_cast<xcb_window_t>(m_mailbox), XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(m_connection);
}

} // namespace qw::platform::desktop
