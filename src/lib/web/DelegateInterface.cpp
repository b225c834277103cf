/*
 * Forwards the launch notification to on_launch and always reports success.
 */
#include "lib/web/DelegateInterface.h"

namespace qw::web {

bool DelegateInterface::applicationDidFinishLaunching(const platform::Notification&)
{
    on_launch();
    return true;
}

} // namespace qw::web
