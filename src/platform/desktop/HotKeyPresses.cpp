#include "platform/desktop/HotKeyPresses.h"

#include <algorithm>

// After our own headers: Xlib defines macros (None, True, False, Bool) that clash with them.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace qw::platform::desktop {

HotKeyPresses::HotKeyPresses(unsigned long root, int xinputOpcode, unsigned significant)
    : m_root(root), m_xinput(xinputOpcode), m_significant(significant)
{
}

void HotKeyPresses::remove(std::uint16_t keyCode, std::uint32_t modifiers)
{
    std::erase_if(m_combinations, [&](const Combination& c) { return c.keyCode == keyCode && c.modifiers == modifiers; });
}

std::optional<std::pair<unsigned, bool>> HotKeyPresses::letGo(unsigned xKeyCode)
{
    const auto held = std::find(m_held.begin(), m_held.end(), xKeyCode);
    if (held == m_held.end())
        return std::nullopt;
    m_held.erase(held);
    return std::pair { xKeyCode, false };
}

HotKeyPresses::Reading HotKeyPresses::read(const XEvent& event)
{
    Reading reading;
    if (event.type == GenericEvent && m_xinput >= 0 && event.xcookie.extension == m_xinput && event.xcookie.data
        && (event.xcookie.evtype == XI_RawKeyPress || event.xcookie.evtype == XI_RawKeyRelease)) {
        const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
        const auto code = static_cast<unsigned>(raw->detail);
        if (event.xcookie.evtype == XI_RawKeyPress) {
            m_down[code] = raw->time;
        } else {
            m_down.erase(code);
            reading.held = letGo(code);
        }
        return reading;
    }
    if ((event.type != KeyPress && event.type != KeyRelease) || event.xkey.window != m_root)
        return reading;
    const unsigned code = event.xkey.keycode;
    const bool press = event.type == KeyPress;
    const unsigned modifiers = event.xkey.state & m_significant;
    const auto combination = std::find_if(m_combinations.begin(), m_combinations.end(),
        [&](const Combination& c) { return c.xKeyCode == code && c.xModifiers == modifiers; });
    // A press of a combination may start its grab, also while its key is held (a grab that
    // ended with a release the server reported elsewhere).
    reading.started = press && combination != m_combinations.end();
    if (std::find(m_held.begin(), m_held.end(), code) != m_held.end()) {
        reading.usedUp = true;
        if (!press)
            reading.held = letGo(code);
        return reading;
    }
    if (combination == m_combinations.end())
        return reading;
    reading.usedUp = true;
    if (!press)
        return reading;
    m_held.push_back(code);
    reading.held = std::pair { code, true };
    // A repeat of a key held since before the modifiers went down starts the grab, but it is
    // no press of the hot key.
    const auto down = m_down.find(code);
    if (down == m_down.end() || down->second == event.xkey.time)
        reading.pressed = *combination;
    return reading;
}

} // namespace qw::platform::desktop
