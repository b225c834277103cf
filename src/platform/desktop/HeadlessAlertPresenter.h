#pragma once

#include "platform/controls/AlertPresenter.h"

namespace qw::platform::desktop {

// Alerts with no display to show them on: each is logged and answered with no button,
// as a dialog closed without a choice. Nobody is asked, so nothing is agreed to.
class HeadlessAlertPresenter final : public AlertPresenter {
public:
    std::optional<std::size_t> present(const Alert& alert) override;
    bool reachesAPerson() const override { return false; }
};

} // namespace qw::platform::desktop
