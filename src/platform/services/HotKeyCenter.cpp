/*
 * Keeps an ordered list of hot key registrations and mirrors their distinct key combinations onto
 * the current grabber. Registering grabs a combination only when no other registration already
 * holds it. Unregistering ungrabs it only when its last registration goes. Replacing the grabber
 * releases every combination on the old one before grabbing them on the new. A press is matched
 * against the list after the same modifier masking, and every matching action runs.
 */
#include "platform/services/HotKeyCenter.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/views/Event.h"
#include "runtime/Runtime.h"

namespace qw::platform {

HotKeyCenter& HotKeyCenter::shared()
{
    // The one instance, created on first call.
    static HotKeyCenter center;
    return center;
}

std::uint32_t HotKeyCenter::significantModifiers(std::uint32_t modifiers)
{
    // Flag bits outside these four are cleared, so they never take part in matching.
    return modifiers & (Event::Command | Event::Option | Event::Control | Event::Shift);
}

HotKeyCenter::Id HotKeyCenter::registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, Action action)
{
    // Ids start at 1 and only grow, so 0 is never an entry's id and passing 0 as `except` excludes
    // nothing. The check runs before push_back, so the new entry is not counted.
    Entry entry{m_next++, keyCode, significantModifiers(modifiers), std::move(action)};
    if (!combinationInUse(entry.keyCode, entry.modifiers, 0))
        grab(entry);
    m_entries.push_back(std::move(entry));
    return m_entries.back().id;
}

HotKeyCenter::Id HotKeyCenter::registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, runtime::Value target,
                                              runtime::Symbol action, runtime::Value object)
{
    // The lambda captures copies of the target, selector and argument for use on every press.
    return registerHotKey(keyCode, modifiers, [target, action, object] {
        const runtime::Value args[] = {object};
        runtime::Runtime::instance().send(target, action, args, runtime::Value());
    });
}

bool HotKeyCenter::unregisterHotKey(Id id)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.id == id; });
    if (it == m_entries.end())
        return false;
    // The entry is moved out before erasing, so its combination is still known for the check that
    // follows.
    Entry entry = std::move(*it);
    m_entries.erase(it);
    // The combination is released only when no remaining registration shares it; without a grabber
    // there is nothing to release.
    if (m_grabber && !combinationInUse(entry.keyCode, entry.modifiers, 0))
        m_grabber->ungrab(entry.keyCode, entry.modifiers);
    return true;
}

void HotKeyCenter::setGrabber(std::shared_ptr<HotKeyGrabber> grabber)
{
    // Each combination is grabbed once, however many registrations share it.
    std::vector<const Entry*> distinct;
    // The pointers point into m_entries, which this method does not change, so they stay valid
    // throughout.
    for (const Entry& e : m_entries)
        if (std::none_of(distinct.begin(), distinct.end(),
                         [&](const Entry* d) { return d->keyCode == e.keyCode && d->modifiers == e.modifiers; }))
            distinct.push_back(&e);
    if (m_grabber)
        for (const Entry* e : distinct)
            m_grabber->ungrab(e->keyCode, e->modifiers);
    m_grabber = std::move(grabber);
    for (const Entry* e : distinct)
        grab(*e);
}

void HotKeyCenter::grab(const Entry& entry)
{
    // Without a grabber this does nothing. A failed grab is only logged; the registration stays in
    // the list.
    if (m_grabber && !m_grabber->grab(entry.keyCode, entry.modifiers))
        Log::write(fmt::format("hot key: could not grab key code {} with modifiers {:#x}; another program holds it",
                               entry.keyCode, entry.modifiers));
}

bool HotKeyCenter::combinationInUse(std::uint16_t keyCode, std::uint32_t modifiers, Id except) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return e.id != except && e.keyCode == keyCode && e.modifiers == modifiers;
    });
}

void HotKeyCenter::hotKeyPressed(std::uint16_t keyCode, std::uint32_t modifiers)
{
    // The press is masked the same way as the registrations, so the comparison below is exact.
    modifiers = significantModifiers(modifiers);
    // An action may register or unregister hot keys: run from a copy.
    std::vector<Action> actions;
    for (const Entry& e : m_entries)
        if (e.keyCode == keyCode && e.modifiers == modifiers)
            actions.push_back(e.action);
    // The actions run in registration order.
    for (auto& action : actions)
        RunLoop::run_guarded("hot key", action);
}

} // namespace qw::platform
