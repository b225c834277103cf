#pragma once

#include <functional>

#include "runtime/Object.h"

namespace qw::platform {

// Hears a policy delegate's answer to one navigation: `use` lets it go ahead, `ignore`
// drops it. Only the first answer counts; the delegate may keep the listener and
// answer later.
class WebPolicyDecisionListener final : public runtime::Object {
public:
    explicit WebPolicyDecisionListener(std::function<void()> onUse, std::function<void()> onIgnore);

    void use();
    void ignore();
    bool isDecided() const { return m_decided; }

private:
    std::function<void()> m_onUse;
    std::function<void()> m_onIgnore;
    bool m_decided = false;
};

} // namespace qw::platform
