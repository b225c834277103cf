/*
 * Presents alerts without a display: each alert's message text is written to the log, and nothing
 * is shown.
 */
#include "platform/desktop/HeadlessAlertPresenter.h"

#include "platform/controls/Alert.h"
#include "platform/foundation/Log.h"

namespace qw::platform::desktop {

std::optional<std::size_t> HeadlessAlertPresenter::present(const Alert& alert)
{
    Log::write("alert not shown (no display): " + alert.messageText());
    // An empty optional: no button index was chosen.
    return std::nullopt;
}

} // namespace qw::platform::desktop
