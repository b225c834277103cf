/*
 * A button registered under the NSButton runtime class that shows the pointing-hand cursor over
 * its whole bounds.
 */
#include "app/controls/QWHamburger.h"

#include "app/controls/ControlClass.h"

namespace qw::app {

QWHamburger::QWHamburger(runtime::Class& cls, platform::Rect frame) : platform::Button(cls, frame) {}

std::shared_ptr<QWHamburger> QWHamburger::make(platform::Rect frame)
{
    return makeControl<QWHamburger>("QWHamburger", frame);
}

void QWHamburger::defineClass() { defineControlClass<QWHamburger>("QWHamburger", "NSButton"); }

// The cursor area is bounds() as they are when the cursor rects are reset.
void QWHamburger::resetCursorRects() { addCursorRect(bounds(), platform::Cursor::PointingHand); }

} // namespace qw::app
