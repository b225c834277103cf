#pragma once

#include <optional>
#include <vector>

typedef struct _GdkDisplay GdkDisplay;

namespace qw::platform::desktop {

// One property of a window that holds 32-bit items (cardinals, windows) of `type`, as the
// list of longs Xlib hands them in: at most 64 of them. Nothing when the window is gone or
// the property is missing, empty or of another type; X errors are trapped.
std::optional<std::vector<long>> longProperty(GdkDisplay* display, unsigned long window, unsigned long property,
                                              unsigned long type);

} // namespace qw::platform::desktop
