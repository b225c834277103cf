#include "app/shell/QuinWindow.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <utility>
#include <vector>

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

bool QuinWindow::startsNote(std::string_view characters, std::uint32_t modifiers)
{
    if (modifiers & chordKeys)
        return false;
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
    if (event.type() == Event::Type::KeyDown) {
        if (event.isARepeat()) {
            // A held key repeats only where its press acted: not after a press that went
            // elsewhere, nor once today's list where it was pressed has given way to another
            // screen (a note its letter began, say).
            const auto pressed = m_keysDown.find(event.physicalKey());
            if (pressed == m_keysDown.end() || (pressed->second.onHome && !homeIsUp()))
                return;
        } else if (event.physicalKey() != Event::NoKey) {
            // A new press is taken as it is: what an earlier press of the key left here, its
            // release gone elsewhere (to the quit question, say), says nothing about this one.
            m_keysDown[event.physicalKey()] = { event.characters(), event.charactersIgnoringModifiers(), event.modifierFlags(),
                ++m_presses, homeIsUp(), false };
        }
    } else if (event.type() == Event::Type::KeyUp) {
        const auto pressed = m_keysDown.find(event.physicalKey());
        if (pressed == m_keysDown.end())
            return;
        m_releasing = std::move(pressed->second);
        m_keysDown.erase(pressed);
        Event released = Event::key(Event::Type::KeyUp, m_releasing->characters, m_releasing->charactersIgnoringModifiers,
            event.keyCode(), m_releasing->modifiers, false);
        released.setPhysicalKey(event.physicalKey());
        released.setTimestamp(event.timestamp());
        released.setWindow(event.window());
        platform::Window::sendEvent(released);
        m_releasing.reset();
        return;
    }
    platform::Window::sendEvent(event);
}

std::string QuinWindow::noteText(const Press& released)
{
    std::vector<const Press*> held { &released };
    for (auto& [key, press] : m_keysDown) {
        if (press.onHome && !press.noted && startsNote(press.characters, press.modifiers)) {
            press.noted = true;
            held.push_back(&press);
        }
    }
    std::sort(held.begin(), held.end(), [](const Press* a, const Press* b) { return a->order < b->order; });
    std::string text;
    for (const Press* press : held)
        text += press->characters;
    return text;
}

void QuinWindow::keyUp(const platform::Event& event)
{
    auto panel = m_panel.lock();
    if (!panel)
        return;
    const auto& controller = Globals::window_controller();
    // A key whose letter went to a note with another key's release starts nothing again.
    const bool fresh = !m_releasing || (m_releasing->onHome && !m_releasing->noted);
    if (homeIsUp() && fresh && startsNote(event) && !(controller && controller->shouldPreventFutureSwitch())) {
        // A release handed on by this window brings the keys rolled with it; one handed to
        // the handler alone is its own key.
        const std::string chars = m_releasing ? noteText(*m_releasing) : event.characters();
        panel->switchPanelView("future");
        const runtime::Value future = panel->futureViewController();
        if (!future.isNil())
            future.send(runtime::Symbol("insertText:"), { runtime::Value(chars) });
    }
    panel->onKeyUp(event);
}

} // namespace qw::app
