#include "app/shell/QuinWindow.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <utility>

#include "app/Globals.h"
#include "app/shell/PanelController.h"
#include "app/shell/WindowController.h"
#include "platform/views/Event.h"
#include "runtime/Symbol.h"

namespace qw::app {

QuinWindow::QuinWindow(platform::Rect frame)
    : platform::Window(frame, platform::Window::Closable | platform::Window::Resizable)
{
}

bool QuinWindow::startsNote(const platform::Event& event)
{
    if (event.modifierFlags() & chordKeys)
        return false;
    const std::string& characters = event.characters();
    // A release without characters (a dead key, a keysym without a character) would
    // open an empty note.
    if (characters.empty())
        return false;
    std::int32_t i = 0;
    const auto length = static_cast<std::int32_t>(characters.size());
    while (i < length) {
        UChar32 c;
        U8_NEXT(characters.data(), i, length, c);
        if (c < 0 || !u_isalnum(c))
            return false;
    }
    return true;
}

void QuinWindow::sendEvent(const platform::Event& event)
{
    using platform::Event;
    if (event.type() == Event::Type::KeyDown) {
        if (!event.isARepeat()) {
            // A new press is taken as it is: what an earlier press of the key left here, its
            // release gone elsewhere (to the quit question, say), says nothing about this one.
            m_keysDown[event.keyCode()] = { event.characters(), event.charactersIgnoringModifiers(), event.modifierFlags() };
        }
        // A repeat leaves the first press as it is; a key whose first press went elsewhere
        // stays unrecorded, and its release means nothing.
    } else if (event.type() == Event::Type::KeyUp) {
        const auto pressed = m_keysDown.find(event.keyCode());
        if (pressed == m_keysDown.end())
            return;
        const Press press = std::move(pressed->second);
        m_keysDown.erase(pressed);
        Event released = Event::key(Event::Type::KeyUp, press.characters, press.charactersIgnoringModifiers, event.keyCode(),
            press.modifiers, false);
        released.setTimestamp(event.timestamp());
        released.setWindow(event.window());
        platform::Window::sendEvent(released);
        return;
    }
    platform::Window::sendEvent(event);
}

void QuinWindow::keyUp(const platform::Event& event)
{
    auto panel = m_panel.lock();
    if (!panel)
        return;
    const std::string chars = event.characters();
    const auto& controller = Globals::window_controller();
    const runtime::Value home = panel->homeViewController();
    if (!home.isNil() && panel->activeView().identical(home) && startsNote(event)
        && !(controller && controller->shouldPreventFutureSwitch())) {
        panel->switchPanelView("future");
        const runtime::Value future = panel->futureViewController();
        if (!future.isNil())
            future.send(runtime::Symbol("insertText:"), { runtime::Value(chars) });
    }
    panel->onKeyUp(event);
}

} // namespace qw::app
