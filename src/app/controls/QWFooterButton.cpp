/*
 * A footer button that installs its own cell type at construction. It shows the pointing-hand
 * cursor over its whole bounds. A click advances the cell's state, sends the action and logs when
 * nothing answers it.
 */
#include "app/controls/QWFooterButton.h"

#include "app/controls/ControlClass.h"
#include "app/controls/QWFooterButtonCell.h"
#include "platform/foundation/Log.h"

namespace qw::app {

QWFooterButton::QWFooterButton(runtime::Class& cls, platform::Rect frame) : platform::Button(cls, frame)
{
    setCell(QWFooterButtonCell::make());
}

std::shared_ptr<QWFooterButton> QWFooterButton::make(platform::Rect frame)
{
    return makeControl<QWFooterButton>("QWFooterButton", frame);
}

void QWFooterButton::defineClass() { defineControlClass<QWFooterButton>("QWFooterButton", "NSButton"); }

void QWFooterButton::resetCursorRects() { addCursorRect(bounds(), platform::Cursor::PointingHand); }

void QWFooterButton::performClick()
{
    // A disabled button neither changes state nor sends anything.
    if (!isEnabled())
        return;
    cell()->advanceState();
    // An empty action sends nothing and logs nothing.
    if (!action().empty() && !sendAction())
        platform::Log::write("Footer button \"" + title() + "\": nothing answers " + action());
}

} // namespace qw::app
