/*
 * One shared CaretBlink, made on first use with the struct's defaults, which current reads and
 * setCurrent overwrites.
 */
#include "platform/controls/CaretBlink.h"

namespace qw::platform {

namespace {
CaretBlink& desktopCaretBlink()
{
    static CaretBlink blink;
    return blink;
}
} // namespace

const CaretBlink& CaretBlink::current() { return desktopCaretBlink(); }

void CaretBlink::setCurrent(const CaretBlink& blink) { desktopCaretBlink() = blink; }

} // namespace qw::platform
