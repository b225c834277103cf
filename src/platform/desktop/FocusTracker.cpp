#include "platform/desktop/FocusTracker.h"

#include "platform/foundation/RunLoop.h"
#include "platform/views/Application.h"

namespace qw::platform::desktop {

FocusTracker::FocusTracker(Query whereIsTheFocus, std::chrono::milliseconds settle, std::chrono::milliseconds patience)
    : m_where(std::move(whereIsTheFocus)), m_settle(settle), m_patience(patience)
{
}

FocusTracker::~FocusTracker() { m_pending.cancel(); }

void FocusTracker::focusEntered()
{
    m_pending.cancel();
    m_nowhereSince.reset();
    Application::shared().focusCame();
}

void FocusTracker::focusLeft()
{
    m_leftWhileActive = Application::shared().isActive();
    judgeLater();
}

void FocusTracker::windowsTakenAway()
{
    m_pending.cancel();
    m_nowhereSince.reset();
    Application::shared().deactivate();
}

void FocusTracker::judgeLater()
{
    RunLoop* loop = RunLoop::main();
    if (!loop) {
        judge();
        return;
    }
    m_pending.cancel();
    m_pending = loop->schedule_once(m_settle, [this] {
        const bool active = Application::shared().isActive();
        // Shown again since a focus-out that came while hidden: not a loss of the focus.
        if (!m_leftWhileActive && active)
            return;
        // No longer active while the focus was awaited (hidden by the hot key, say):
        // there is nothing left to resign.
        if (m_nowhereSince && !active) {
            m_nowhereSince.reset();
            return;
        }
        judge();
    }, RunLoop::Modes::DefaultAndModal);
}

void FocusTracker::judge()
{
    const Focus where = m_where ? m_where() : Focus::Elsewhere;
    RunLoop* loop = RunLoop::main();
    if (where == Focus::Nowhere && loop && Application::shared().isActive()) {
        const auto now = loop->now();
        if (!m_nowhereSince)
            m_nowhereSince = now;
        if (now - *m_nowhereSince < m_patience) {
            judgeLater();
            return;
        }
    }
    m_nowhereSince.reset();
    if (where != Focus::Ours)
        Application::shared().deactivate();
}

} // namespace qw::platform::desktop
