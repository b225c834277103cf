#pragma once

#include "runtime/Value.h"

namespace qw::layout {
class BaseLayout;
}

namespace qw::platform {
class TextView;
}

namespace qw::app {

// The running and the finished session's task: the light box under the title, and the
// task's name centred in it at `size` points.
void taskBoxStyle(layout::BaseLayout& layout);
void taskNameStyle(layout::BaseLayout& layout, double size);
// Shows the task of a session record in the name's view, centred: whole at the style's
// size when it fits, otherwise smaller on at most two lines, cut with "…" when even the
// smallest size is too large; an empty name without a session.
void showTaskName(platform::TextView& name, const runtime::Value& session);

} // namespace qw::app
