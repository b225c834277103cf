#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace qw::platform::desktop {

// The X windows of ours (the window hosts' and the questions'), and where a window that
// has the keyboard focus stands: the one way to ask whether a window is ours. The main
// thread keeps the list; the hot key's thread asks it too, on a connection of its own, so
// the list is guarded and the server is asked through the caller's own connection.
class OurWindows {
public:
    // What the caller's connection knows of the desktop: the root window, the window that
    // the window manager names as its own (nothing when none does), and the bits of a
    // window id that a client numbers its windows within.
    struct Desktop {
        unsigned long root = 0;
        std::optional<unsigned long> windowManager;
        unsigned long idMask = 0;
    };
    // A window's parent, or nothing when the window is gone.
    using ParentOf = std::function<std::optional<unsigned long>(unsigned long)>;

    // Where the focus is: in a window of ours (or inside one), in another program's window,
    // in no program's window (none at all, the root, the window manager's own windows), or
    // in a window that went while the way up was followed.
    enum class Place { Ours, Program, NoProgram, Gone };
    struct Found {
        Place place;
        // Ours: our window that holds the focus; Program: the focus window.
        unsigned long window = 0;
    };

    void add(unsigned long xid);
    void remove(unsigned long xid);
    bool contains(unsigned long xid) const;

    // Where the focus window `focus` (None: 0, PointerRoot: 1) stands.
    Found place(unsigned long focus, const Desktop& desktop, const ParentOf& parentOf) const;

private:
    mutable std::mutex m_mutex;
    std::vector<unsigned long> m_windows;
};

} // namespace qw::platform::desktop
