/*
 * Runs at most one of two callbacks. The first call to use or ignore marks the listener decided
 * and runs its callback, and every later call returns at once.
 */
#include "platform/web/WebPolicyDecisionListener.h"

#include <utility>

#include "platform/foundation/PlatformClasses.h"

namespace qw::platform {

WebPolicyDecisionListener::WebPolicyDecisionListener(std::function<void()> onUse, std::function<void()> onIgnore)
    : runtime::Object(platformClass("WebPolicyDecisionListener")), m_onUse(std::move(onUse)), m_onIgnore(std::move(onIgnore))
{
}

void WebPolicyDecisionListener::use()
{
    if (std::exchange(m_decided, true))
        return;
    // Both callbacks are dropped before the chosen one runs. This releases what they captured, and
    // a call made from inside run finds the listener already decided.
    auto run = std::exchange(m_onUse, nullptr);
    m_onIgnore = nullptr;
    if (run)
        run();
}

void WebPolicyDecisionListener::ignore()
{
    if (std::exchange(m_decided, true))
        return;
    auto run = std::exchange(m_onIgnore, nullptr);
    m_onUse = nullptr;
    if (run)
        run();
}

} // namespace qw::platform
