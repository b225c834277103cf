#include "platform/desktop/OurWindows.h"

#include <algorithm>

namespace qw::platform::desktop {

void OurWindows::add(unsigned long xid)
{
    if (xid == 0)
        return;
    std::lock_guard lock(m_mutex);
    m_windows.push_back(xid);
}

void OurWindows::remove(unsigned long xid)
{
    std::lock_guard lock(m_mutex);
    // One entry: a window added twice (a host and a question never share one) stays once.
    if (auto it = std::find(m_windows.begin(), m_windows.end(), xid); it != m_windows.end())
        m_windows.erase(it);
}

bool OurWindows::contains(unsigned long xid) const
{
    if (xid == 0)
        return false;
    std::lock_guard lock(m_mutex);
    return std::find(m_windows.begin(), m_windows.end(), xid) != m_windows.end();
}

OurWindows::Found OurWindows::place(unsigned long focus, const Desktop& desktop, const ParentOf& parentOf) const
{
    constexpr unsigned long pointerRoot = 1;
    if (focus <= pointerRoot || focus == desktop.root)
        return { Place::NoProgram };
    // The window manager's own windows come and go as it moves the focus: the server hands
    // each client a base for the ids of what it makes, and the client numbers its windows
    // within the mask's bits.
    if (desktop.windowManager && (focus & ~desktop.idMask) == (*desktop.windowManager & ~desktop.idMask))
        return { Place::NoProgram };
    // The focus may be on a window inside ours (GDK gives the keyboard to a child of its own).
    for (unsigned long w = focus; w && w != desktop.root;) {
        if (contains(w))
            return { Place::Ours, w };
        const std::optional<unsigned long> parent = parentOf(w);
        if (!parent)
            return { Place::Gone };
        w = *parent;
    }
    return { Place::Program, focus };
}

} // namespace qw::platform::desktop
