#include "platform/desktop/FocusTracker.h"

#include "platform/foundation/RunLoop.h"
#include "platform/views/Application.h"

namespace qw::platform::desktop {

FocusTracker::FocusTracker(Query anyWindowOfOursFocused, std::chrono::milliseconds settle)
    : m_anyFocused(std::move(anyWindowOfOursFocused)), m_settle(settle)
{
}

FocusTracker::~FocusTracker() { m_pending.cancel(); }

void FocusTracker::focusEntered()
{
    m_pending.cancel();
    Application& app = Application::shared();
    if (!app.isActive())
        app.activateIgnoringOtherApps(true);
}

void FocusTracker::focusLeft()
{
    RunLoop* loop = RunLoop::main();
    if (!loop) {
        judge();
        return;
    }
    m_pending.cancel();
    m_leftWhileActive = Application::shared().isActive();
    m_pending = loop->schedule_once(m_settle, [this] {
        // Shown again since a focus-out that came while hidden: not a loss of the focus.
        if (!m_leftWhileActive && Application::shared().isActive())
            return;
        judge();
    });
}

void FocusTracker::judge()
{
    if (m_anyFocused && m_anyFocused())
        return;
    Application::shared().deactivate();
}

} // namespace qw::platform::desktop
