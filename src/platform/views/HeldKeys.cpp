/*
 * Filters a window's key events through a record of held keys. `take` asks `judge` first and then
 * updates the record, so the judgement always sees the record as it was before the event. Presses
 * are stored by physical key with a rising number. Repeats and releases are rewritten from the
 * stored press, and those of keys without one are dropped. `keyboardLeft` empties both records,
 * `keyboardCame` rebuilds the set of keys pressed elsewhere, and `inOrder` sorts the held presses
 * by their numbers.
 */
#include "platform/views/HeldKeys.h"

#include <algorithm>

namespace qw::platform {

bool HeldKeys::isKey(const Event& e)
{
    // An event with no physical key (NoKey) is not a key here: it passes through `judge` unchanged
    // and leaves the record alone.
    return (e.type() == Event::Type::KeyDown || e.type() == Event::Type::KeyUp) && e.physicalKey() != Event::NoKey;
}

std::optional<Event> HeldKeys::judge(const Event& key) const
{
    if (!isKey(key))
        return key;
    const Press* press = find(key.physicalKey());
    if (key.type() == Event::Type::KeyDown) {
        // A fresh press always passes as it is, even for a key already held; `take` then replaces
        // that key's record.
        if (!key.isARepeat())
            return key;
        if (!press)
            return std::nullopt;
        Event repeat = key;
        // Only the key code comes from the press; characters, modifiers and timestamp stay the
        // repeat's own.
        repeat.setKeyCode(press->event.keyCode());
        return repeat;
    }
    if (!press)
        return std::nullopt;
    const Event& p = press->event;
    // The release's characters, key code and modifiers come from the press, so a Shift let go in
    // between does not change what is released; only the physical key, time and window come from
    // the real release.
    Event release = Event::key(Event::Type::KeyUp, p.characters(), p.charactersIgnoringModifiers(), p.keyCode(), p.modifierFlags());
    release.setPhysicalKey(key.physicalKey());
    release.setTimestamp(key.timestamp());
    release.setWindow(key.window());
    return release;
}

std::optional<Event> HeldKeys::take(const Event& key)
{
    // Judged before the record changes: a release must still find its press, which the erase below
    // removes.
    std::optional<Event> taken = judge(key);
    if (!isKey(key))
        return taken;
    if (key.type() == Event::Type::KeyUp) {
        m_held.erase(key.physicalKey());
        m_elsewhere.erase(key.physicalKey());
    } else if (!key.isARepeat()) {
        // Pre-increment numbers the first press 1, so the default order 0 is never a real press;
        // the key leaves m_elsewhere because it is now held here.
        m_held[key.physicalKey()] = { key, ++m_presses };
        m_elsewhere.erase(key.physicalKey());
    }
    return taken;
}

void HeldKeys::keyboardLeft()
{
    m_held.clear();
    m_elsewhere.clear();
}

void HeldKeys::keyboardCame(const std::vector<std::uint32_t>& downNow)
{
    // What the server says now replaces what was known: a key pressed elsewhere may have
    // been let go where its release did not come here.
    m_elsewhere.clear();
    for (std::uint32_t key : downNow)
        downElsewhere(key);
}

void HeldKeys::downElsewhere(std::uint32_t physicalKey)
{
    // A key already held here keeps its press, so its release still acts here.
    if (!m_held.count(physicalKey))
        m_elsewhere.insert(physicalKey);
}

const HeldKeys::Press* HeldKeys::find(std::uint32_t physicalKey) const
{
    const auto it = m_held.find(physicalKey);
    return it == m_held.end() ? nullptr : &it->second;
}

void HeldKeys::mark(std::uint32_t physicalKey, std::uint32_t marks)
{
    if (const auto it = m_held.find(physicalKey); it != m_held.end())
        it->second.marks |= marks;
}

std::vector<const HeldKeys::Press*> HeldKeys::inOrder() const
{
    std::vector<const Press*> presses;
    for (const auto& [key, press] : m_held)
        presses.push_back(&press);
    // m_held is ordered by physical key, so the presses are re-sorted by their numbers; each
    // pointer stays valid until its key is erased or the record cleared.
    std::sort(presses.begin(), presses.end(), [](const Press* a, const Press* b) { return a->order < b->order; });
    return presses;
}

} // namespace qw::platform
