/*
 * Gives the one process-wide Workspace, made on first use by shared().
 */
#include "platform/services/Workspace.h"

namespace qw::platform {

Workspace& Workspace::shared()
{
    static Workspace workspace;
    return workspace;
}

} // namespace qw::platform
