#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls/AlertPresenter.h"

namespace qw::platform::desktop {

class DesktopContext;

// Alerts as native GTK message dialogs: modal, transient for our key window and kept
// above it (the overlay floats above everything else), with the alert's buttons in
// order, the first one the default. The dialog runs its own nested loop; the alert has
// put the main run loop in its modal state, so timers wait meanwhile. While it is up
// the dialog counts as one of our windows (focus moving to it does not resign active),
// and its losing the focus is judged as our windows' is.
class GtkAlertPresenter final : public AlertPresenter {
public:
    explicit GtkAlertPresenter(DesktopContext& context) : m_context(context) {}

    // A dialog that abortModal closed gives the window under it nothing back: that window
    // is being hidden, or has gone with the desktop the person left.
    std::optional<std::size_t> present(const Alert& alert) override;

    // The button index a dialog response stands for: a button's own response, or, for
    // Escape and the window manager's close, the button titled "Cancel" if there is one.
    static std::optional<std::size_t> answerFor(int response, const std::vector<std::string>& buttons);

private:
    DesktopContext& m_context;
};

} // namespace qw::platform::desktop
