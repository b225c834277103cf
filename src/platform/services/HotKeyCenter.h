#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/Symbol.h"
#include "runtime/Value.h"

namespace qw::platform {

// What takes a key combination away from every other program and reports its presses:
// the desktop host's grab on the root window, or a fake in tests.
class HotKeyGrabber {
public:
    virtual ~HotKeyGrabber() = default;
    // Key codes and modifier flags as in Event; answers whether the grab was made.
    virtual bool grab(std::uint16_t keyCode, std::uint32_t modifiers) = 0;
    virtual void ungrab(std::uint16_t keyCode, std::uint32_t modifiers) = 0;
};

// The global hot keys: a key code and modifier mask mapped to an action that runs on the
// main thread whenever the combination is pressed, wherever the focus is. Only Command,
// Option, Control and Shift of the mask count. Without a grabber (headless) the
// registrations are kept and nothing fires; a grabber installed later grabs them all.
class HotKeyCenter {
public:
    using Id = std::uint64_t;
    using Action = std::function<void()>;

    static HotKeyCenter& shared();

    // Answers the registration's id. A combination the grabber cannot take is still
    // registered; the failure is logged.
    Id registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, Action action);
    // Sends `action` by name to `target` with `object` as its one argument on each press.
    Id registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, runtime::Value target, runtime::Symbol action,
                      runtime::Value object = {});
    // Answers whether the id was registered.
    bool unregisterHotKey(Id id);

    void setGrabber(std::shared_ptr<HotKeyGrabber> grabber);
    // Called by the grabber on a press: runs every action registered for the combination.
    void hotKeyPressed(std::uint16_t keyCode, std::uint32_t modifiers);

    std::size_t registrationCount() const { return m_entries.size(); }
    static std::uint32_t significantModifiers(std::uint32_t modifiers);

private:
    struct Entry {
        Id id;
        std::uint16_t keyCode;
        std::uint32_t modifiers;
        Action action;
    };
    void grab(const Entry& entry);
    bool combinationInUse(std::uint16_t keyCode, std::uint32_t modifiers, Id except) const;

    std::vector<Entry> m_entries;
    std::shared_ptr<HotKeyGrabber> m_grabber;
    Id m_next = 1;
};

} // namespace qw::platform
