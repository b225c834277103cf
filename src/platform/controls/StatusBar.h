#pragma once

#include <memory>
#include <vector>

#include "runtime/Object.h"

namespace qw::platform {

class StatusItem;
class StatusItemHost;

// The desktop's status area: it keeps the items the program made and tells its host
// about them. Without a host (headless, tests) the items keep their state and show
// nowhere.
class StatusBar : public runtime::Object {
public:
    StatusBar();
    ~StatusBar() override;
    static StatusBar& system();
    static std::shared_ptr<StatusBar> systemPointer();

    std::shared_ptr<StatusItem> statusItemWithLength(double length);
    void removeStatusItem(StatusItem& item);
    const std::vector<std::shared_ptr<StatusItem>>& items() const { return m_items; }

    // The host learns about every item already made when it is installed.
    void setHost(std::shared_ptr<StatusItemHost> host);
    StatusItemHost* host() const { return m_host.get(); }

private:
    std::vector<std::shared_ptr<StatusItem>> m_items;
    std::shared_ptr<StatusItemHost> m_host;
};

} // namespace qw::platform
