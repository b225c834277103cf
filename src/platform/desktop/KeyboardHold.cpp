/*
 * Keeps one hold at most: pressed() and hiding() start it, and word() settles what a press waits
 * for. The host asks due() when to call step(), which ends the hold on anything but Keep. A new
 * press replaces any hold in force.
 */
#include "platform/desktop/KeyboardHold.h"

#include <algorithm>

namespace qw::platform::desktop {

void KeyboardHold::pressed(Time now, std::uint64_t press) { m_hold = Hold { now + patience, press, Wait::Word, false, std::nullopt }; }

bool KeyboardHold::hiding(Time now)
{
    // A hiding during a hold turns it into a wait for another program's window, keeping its bound.
    if (m_hold) {
        m_hold->wait = Wait::Program;
        m_hold->letGo = false;
        m_hold->look = now;
        return false;
    }
    m_hold = Hold { now + patience, 0, Wait::Program, false, now };
    return true;
}

void KeyboardHold::word(std::uint64_t press, bool oursAwaited)
{
    if (!m_hold || m_hold->press != press || press == 0)
        return;
    // A hiding the press began waits for another program's window whatever the word says.
    if (m_hold->wait == Wait::Program)
        return;
    if (oursAwaited)
        m_hold->wait = Wait::Ours;
    else
        m_hold->letGo = true;
    // Asked at once: the focus may be there already.
    m_hold->look = Time::min();
}

std::optional<KeyboardHold::Time> KeyboardHold::due(Time now) const
{
    if (!m_hold)
        return std::nullopt;
    if (m_hold->letGo || now >= m_hold->until)
        return now;
    // While the word is awaited the next step is at the bound; otherwise it is at the next look,
    // never past the bound nor before now.
    return m_hold->wait == Wait::Word || !m_hold->look ? m_hold->until : std::max(now, std::min(m_hold->until, *m_hold->look));
}

KeyboardHold::Step KeyboardHold::step(Time now, std::optional<Focus> focus)
{
    if (!m_hold)
        return Step::LetGo;
    Step step = Step::Keep;
    if (m_hold->letGo)
        step = Step::LetGo;
    else if (m_hold->wait == Wait::Ours && focus == Focus::Ours)
        step = Step::Arrived;
    else if ((m_hold->wait == Wait::Program && focus == Focus::Program) || now >= m_hold->until)
        step = Step::LetGo;
    // A step that keeps the hold sets the next look a `look` later, but only when the focus was
    // given.
    if (step != Step::Keep)
        m_hold.reset();
    else if (focus)
        m_hold->look = now + look;
    return step;
}

} // namespace qw::platform::desktop
