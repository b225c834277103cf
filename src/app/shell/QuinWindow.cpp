#include "app/shell/QuinWindow.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <vector>

#include "app/Globals.h"
#include "app/shell/PanelController.h"
#include "app/shell/WindowController.h"
#include "platform/views/Event.h"
#include "runtime/Symbol.h"

namespace qw::app {

namespace {
// Whether every character of a text passes a test; false for an empty text.
template <typename Test> bool everyCharacter(std::string_view characters, Test test)
{
    if (characters.empty())
        return false;
    std::int32_t i = 0;
    const auto length = static_cast<std::int32_t>(characters.size());
    while (i < length) {
        UChar32 c;
        U8_NEXT(characters.data(), i, length, c);
        if (c < 0 || !test(c))
            return false;
    }
    return true;
}
} // namespace

QuinWindow::QuinWindow(platform::Rect frame)
    : platform::Window(frame, platform::Window::Closable | platform::Window::Resizable)
{
}

bool QuinWindow::startsNote(std::string_view characters, std::uint32_t modifiers)
{
    // A release without characters (a dead key, a keysym without a character) would open
    // an empty note.
    return !(modifiers & chordKeys) && everyCharacter(characters, [](UChar32 c) { return u_isalnum(c) != 0; });
}

bool QuinWindow::typesText(std::string_view characters, std::uint32_t modifiers)
{
    // Return, Tab, Escape and BackSpace type control characters; arrows and the other
    // function keys characters of the private-use area.
    return !(modifiers & chordKeys) && everyCharacter(characters, [](UChar32 c) {
        return !u_iscntrl(c) && u_charType(c) != U_PRIVATE_USE_CHAR;
    });
}

bool QuinWindow::homeIsUp() const
{
    auto panel = m_panel.lock();
    if (!panel)
        return false;
    const runtime::Value home = panel->homeViewController();
    return !home.isNil() && panel->activeView().identical(home);
}

void QuinWindow::sendEvent(const platform::Event& event)
{
    using platform::Event;
    if (event.type() != Event::Type::KeyDown || event.physicalKey() == Event::NoKey) {
        platform::Window::sendEvent(event);
        return;
    }
    if (event.isARepeat()) {
        // A key pressed on today's list repeats nowhere once another screen has taken the
        // list's place (a note its letter began, say).
        if (const auto* press = heldKeys().find(event.physicalKey()); press && (press->marks & OnHome) && !homeIsUp())
            return;
        platform::Window::sendEvent(event);
        return;
    }
    const bool onHome = homeIsUp();
    platform::Window::sendEvent(event);
    if (onHome)
        markHeldKey(event.physicalKey(), OnHome);
}

std::string QuinWindow::takeRolledText(const platform::Event& released)
{
    std::string text;
    bool begun = false;
    std::vector<std::uint32_t> noted;
    for (const auto* press : heldKeys().inOrder()) {
        const platform::Event& key = press->event;
        const bool isReleased = key.physicalKey() == released.physicalKey();
        if (!isReleased && (!(press->marks & OnHome) || (press->marks & Noted) || !typesText(key.characters(), key.modifierFlags())))
            continue;
        // The note begins with a letter or a digit: a blank or a mark before the first
        // one stays where it is.
        begun = begun || isReleased || startsNote(key.characters(), key.modifierFlags());
        if (!begun)
            continue;
        text += isReleased ? released.characters() : key.characters();
        noted.push_back(key.physicalKey());
    }
    for (const std::uint32_t key : noted)
        markHeldKey(key, Noted);
    return text;
}

void QuinWindow::keyUp(const platform::Event& event)
{
    auto panel = m_panel.lock();
    if (!panel)
        return;
    const auto& controller = Globals::window_controller();
    // The released key's press, where it was handed on by this window; a release handed to
    // the handler alone is a key of its own, pressed here.
    const auto* press = heldKeys().find(event.physicalKey());
    const bool pressedHere = !press || ((press->marks & OnHome) && !(press->marks & Noted));
    if (homeIsUp() && pressedHere && startsNote(event) && !(controller && controller->shouldPreventFutureSwitch())) {
        const std::string text = press ? takeRolledText(event) : event.characters();
        panel->switchPanelView("future");
        const runtime::Value future = panel->futureViewController();
        if (!future.isNil())
            future.send(runtime::Symbol("insertText:"), { runtime::Value(text) });
    }
    panel->onKeyUp(event);
}

} // namespace qw::app
